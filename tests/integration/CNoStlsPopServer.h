#pragma once

// A POP3 server on 127.0.0.1 that lists its capabilities without STLS and
// keeps what the client sent: a server that cannot upgrade, and proof of
// what a client asking for STLS said to it.

#include <mutex>
#include <string>

#include "integration/CServerThread.h"

namespace pelwick::test {

class CNoStlsPopServer {
public:
    CNoStlsPopServer();
    // Stops the server thread and waits for it.
    ~CNoStlsPopServer();
    CNoStlsPopServer(const CNoStlsPopServer&) = delete;
    CNoStlsPopServer& operator=(const CNoStlsPopServer&) = delete;

    // 0 when the server could not be set up.
    int Port() const { return m_server.Port(); }
    // Everything the client sent, once it has gone or the server stopped.
    std::string Received();

private:
    void Serve();
    void Converse(int nFd);
    // The reply to one line from the client.
    static std::string ReplyTo(const std::string& strLine);

    std::mutex m_guard;
    std::string m_strReceived;  // guarded
    CServerThread m_server;
};

}  // namespace pelwick::test
