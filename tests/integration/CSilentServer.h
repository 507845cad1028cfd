#pragma once

// A server on 127.0.0.1 that accepts one connection and never says a word:
// what a hung mail server looks like to a client.

#include <atomic>

#include "integration/CServerThread.h"

namespace pelwick::test {

class CSilentServer {
public:
    CSilentServer();
    // Stops the server thread and waits for it.
    ~CSilentServer();
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    // 0 when the server could not be set up.
    int Port() const { return m_server.Port(); }
    bool Accepted() const { return m_bAccepted; }

private:
    void Serve();
    void HoldUntilClientLeaves(int nFd) const;

    std::atomic<bool> m_bAccepted{false};
    CServerThread m_server;
};

}  // namespace pelwick::test
