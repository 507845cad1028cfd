#pragma once

#include <functional>
#include <string>
#include <thread>

namespace pelwick {

// A TCP listener on 127.0.0.1 at a port the system picks. Serve runs one
// connection on a thread; Join, or the destructor, waits for it.
class CLoopbackServer {
public:
    using Handler = std::function<void(int nConnection)>;

    // Longest wait for the client or for its bytes, so that a test whose
    // client goes wrong still ends.
    static constexpr int kWaitMs = 10000;

    // nBacklog = -1 leaves the socket bound but not listening: connects to
    // it are refused, and the port stays ours for the test.
    explicit CLoopbackServer(int nBacklog = 1);
    ~CLoopbackServer();
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    unsigned Port() const { return m_nPort; }

    // Accepts one connection and runs the handler on it, then closes it.
    void Serve(Handler handler);
    void Join();

    // For handlers: everything until the client closes its sending side;
    // true when it did, false when the wait ran out first.
    static bool ReadAll(int nConnection, std::string& strReceived);
    // For handlers: one line, up to and including its LF.
    static std::string ReadLine(int nConnection);
    static void SendText(int nConnection, const std::string& strText);

private:
    static bool WaitReadable(int nDescriptor);

    int m_nListener = -1;
    unsigned m_nPort = 0;
    std::thread m_thread;
};

}  // namespace pelwick
