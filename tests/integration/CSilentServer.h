#pragma once

// A server on 127.0.0.1 that accepts one connection and never says a word:
// what a hung mail server looks like to a client.

#include <atomic>
#include <chrono>
#include <thread>

namespace pelwick::test {

class CSilentServer {
public:
    CSilentServer();
    // Stops the server thread and waits for it.
    ~CSilentServer();
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    // 0 when the server could not be set up.
    int Port() const { return m_nPort; }
    bool Accepted() const { return m_bAccepted; }

private:
    void Serve();
    // Waits for input on the socket in short slices until the stop flag or the
    // end of the server's life; true when there is some.
    bool AwaitInput(int nFd) const;
    void HoldUntilClientLeaves(int nFd) const;

    std::chrono::steady_clock::time_point m_tmEnd;
    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAccepted{false};
    std::thread m_thread;
};

}  // namespace pelwick::test
