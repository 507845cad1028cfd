#pragma once

#include <memory>

#include "CCheckingAgent.h"
#include "CNoPause.h"
#include "CReceiveScript.h"
#include "CReplaySocketFactory.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::fuzz {

// A configured session whose connections replay scripts: what the POP3
// targets drive through the real login, check, retrieval and deletion.
class CFuzzPopSession {
public:
    CFuzzPopSession();

    // A script that has logged in: greeting, USER and PASS replies.
    static CReceiveScript LoggedIn();
    // A logged-in script followed by the fuzz input.
    static CReceiveScript LoggedInThen(const std::uint8_t* pData, std::size_t nSize);

    void AddConnection(CReceiveScript script) { m_sockets.AddConnection(std::move(script)); }
    // A connection to a well-behaved server holding one message of 320
    // octets with the unique id uid-1.
    void AddMailboxOfOneMessage();
    CPopSession& Session() { return m_session; }
    const CCheckingAgent& Agent() const { return m_agent; }

private:
    CReplaySocketFactory m_sockets;
    CHostLockMap m_hostLocks;
    CNoPause m_pause;
    CCheckingAgent m_agent;
    CPopSession m_session{m_sockets, m_hostLocks, m_pause};
};

}  // namespace pelwick::fuzz
