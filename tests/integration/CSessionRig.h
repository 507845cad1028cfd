#pragma once

// A CPopSession on real sockets, as the program builds one, with an agent
// that records what the session reported.

#include <chrono>
#include <string>

#include "fakes/CRecordingAgent.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"
#include "platform/posix/CPosixSocketFactory.h"
#include "platform/posix/CThreadPause.h"

namespace pelwick::test {

class CSessionRig {
public:
    // Dovecot holds back the first login after a refused password for some
    // seconds (its penalty for failed logins, up to 15 s): a time-out below
    // that would fail whichever test runs after a wrong-password test.
    static constexpr std::chrono::milliseconds kServerTimeout{20000};
    // For the test's own servers, which never delay a reply by accident.
    static constexpr std::chrono::milliseconds kShortTimeout{2000};

    explicit CSessionRig(std::chrono::milliseconds networkTimeout = kServerTimeout);
    // A rig whose checks take turns with other rigs' on the same host, as
    // the mailboxes of one program do.
    CSessionRig(std::chrono::milliseconds networkTimeout, CHostLockMap& sharedHostLocks);

    // Points the session at 127.0.0.1:nPort as the user. Checking is off, as
    // in pelwick-cli: a refused password is reported at once, not retried.
    void Configure(const std::string& strUser, const std::string& strPassword, int nPort);
    // A check with a fresh header scan; the worker's exit code.
    int CheckWithScan();

    CPopSession& Session() { return m_session; }
    CRecordingAgent& Agent() { return m_agent; }

private:
    CPosixSocketFactory m_sockets;
    CHostLockMap m_ownHostLocks;
    CThreadPause m_pause;
    CRecordingAgent m_agent;
    CPopSession m_session;
};

}  // namespace pelwick::test
