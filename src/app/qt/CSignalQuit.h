#pragma once

#include <QSocketNotifier>
#include <memory>

namespace pelwick {

// Ends the event loop on SIGTERM, SIGINT and SIGHUP, so that a session's
// logout or a kill still removes the icons and waits for running checks.
// The handler only writes to a pipe; the quit happens on the
// user-interface thread. One per process.
class CSignalQuit {
public:
    CSignalQuit();
    ~CSignalQuit();
    CSignalQuit(const CSignalQuit&) = delete;
    CSignalQuit& operator=(const CSignalQuit&) = delete;

private:
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};

}  // namespace pelwick
