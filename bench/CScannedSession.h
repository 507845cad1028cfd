#pragma once

#include <string>

#include "CMemorySocketFactory.h"
#include "CNoPause.h"
#include "SampleMail.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::bench {

// A session on memory sockets whose last scan saw one message of the given
// text; the sockets then play whatever stream is set next.
class CScannedSession {
public:
    explicit CScannedSession(const std::string& strMessage) {
        const std::string strSize = std::to_string(strMessage.size());
        // STAT, then CAPA, LIST and UIDL refused, then TOP 1 0.
        m_sockets.SetStream(LoginReplies() + "+OK 1 " + strSize + "\r\n-ERR\r\n-ERR\r\n-ERR\r\n+OK " +
                            strSize + " octets\r\nFrom: a@example.org\r\n\r\n.\r\n");
        m_session.Configure("u", "p", "memory", 110, 1, "", "", "", 25, "", nullptr, "", "", "", 0);
        m_session.CheckThreadProc();
    }

    CMemorySocketFactory m_sockets;
    CHostLockMap m_hostLocks;
    CNoPause m_pause;
    CPopSession m_session{m_sockets, m_hostLocks, m_pause};
};

}  // namespace pelwick::bench
