#pragma once

// A POP3 server on 127.0.0.1 that lists its capabilities without STLS and
// keeps what the client sent: a server that cannot upgrade, and proof of
// what a client asking for STLS said to it.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace pelwick::test {

class CNoStlsPopServer {
public:
    CNoStlsPopServer();
    // Stops the server thread and waits for it.
    ~CNoStlsPopServer();
    CNoStlsPopServer(const CNoStlsPopServer&) = delete;
    CNoStlsPopServer& operator=(const CNoStlsPopServer&) = delete;

    // 0 when the server could not be set up.
    int Port() const { return m_nPort; }
    // Everything the client sent, once it has gone or the server stopped.
    std::string Received();

private:
    void Serve();
    void Converse(int nFd);
    // Waits for input in short slices until the stop flag or the end of the
    // server's life; true when there is some.
    bool AwaitInput(int nFd) const;
    // The reply to one line from the client.
    static std::string ReplyTo(const std::string& strLine);

    std::chrono::steady_clock::time_point m_tmEnd;
    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_guard;
    std::string m_strReceived;
    std::thread m_thread;
};

}  // namespace pelwick::test
