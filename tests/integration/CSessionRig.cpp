/*
 * Wires a session to real sockets and a recording agent and runs its checks on the caller's
 * thread; Configure comes before CheckWithScan.
 */
#include "integration/CSessionRig.h"

#include "integration/TestServers.h"

namespace pelwick::test {

namespace {

// Lock waits are this times CPopSession::kLockWaitUnitMs.
constexpr std::int32_t kLockWait = 1;

}  // namespace

// Only a reference to m_ownHostLocks is passed on here; the lock map itself is built by the other
// constructor, ahead of m_session because of the member order.
CSessionRig::CSessionRig(std::chrono::milliseconds networkTimeout)
    : CSessionRig(networkTimeout, m_ownHostLocks) {}

CSessionRig::CSessionRig(std::chrono::milliseconds networkTimeout, CHostLockMap& sharedHostLocks)
    : m_sockets(networkTimeout), m_session(m_sockets, sharedHostLocks, m_pause) {}

void CSessionRig::Configure(const std::string& strUser, const std::string& strPassword, int nPort) {
    m_session.Configure(strUser, strPassword, CTestServers::kHost, static_cast<std::uint16_t>(nPort),
                        kLockWait, strUser + "@example.test", "", CTestServers::kHost, 0, "localhost",
                        &m_agent, "", "", "", 0);
    m_session.m_bCheckingEnabled = 0;
}

int CSessionRig::CheckWithScan() {
    m_session.RequestRescan();
    return m_session.CheckThreadProc();
}

}  // namespace pelwick::test
