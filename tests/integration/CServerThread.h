#pragma once

// What every misbehaving test server on 127.0.0.1 shares: a listening port,
// one thread that serves it, a stop flag, and a life after which it ends by
// itself whatever the client does. Its owner stops it first when it goes,
// so the thread never outlives what it serves with.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace pelwick::test {

class CServerThread {
public:
    // Binds and listens at once; nothing is served before Start.
    CServerThread(std::chrono::seconds lifetime, int nBacklog);
    // Stops the thread and closes the port.
    ~CServerThread();
    CServerThread(const CServerThread&) = delete;
    CServerThread& operator=(const CServerThread&) = delete;

    // 0 when the port could not be set up.
    int Port() const { return m_nPort; }
    // Runs serve on the thread; nothing when there is no port.
    void Start(std::function<void()> serve);
    // Sets the stop flag and waits for the thread; again is harmless.
    void Stop();

    // False once stopped or past the end of the server's life.
    bool Running() const;
    // Waits for input in short slices until the stop flag or the end of the
    // server's life; true when there is some.
    bool AwaitInput(int nFd) const;
    // The next client's connection, or -1 once the server stops or its life ends.
    int AcceptNext() const;

private:
    const std::chrono::steady_clock::time_point m_tmEnd;
    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Sends every byte unless the peer goes; false when it went.
bool SendAll(int nFd, const char* pData, std::size_t nSize);

}  // namespace pelwick::test
