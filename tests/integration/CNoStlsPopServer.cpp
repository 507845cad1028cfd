#include "integration/CNoStlsPopServer.h"

#include <sys/socket.h>
#include <unistd.h>


namespace pelwick::test {

namespace {

// The server ends by itself after this, whatever the client does.
constexpr auto kLifetime = std::chrono::seconds(30);
// Far more than a client that gives up after CAPA sends; bounds the record.
constexpr std::size_t kMaxReceived = 64 * 1024;

void SendText(int nFd, const std::string& strText) { SendAll(nFd, strText.data(), strText.size()); }

}  // namespace

CNoStlsPopServer::CNoStlsPopServer() : m_server(kLifetime, 1) {
    m_server.Start([this] { Serve(); });
}

CNoStlsPopServer::~CNoStlsPopServer() { m_server.Stop(); }

std::string CNoStlsPopServer::Received() {
    m_server.Stop();
    std::lock_guard guard(m_guard);
    return m_strReceived;
}

void CNoStlsPopServer::Serve() {
    const int nFd = m_server.AcceptNext();
    if (nFd < 0) return;
    Converse(nFd);
    ::close(nFd);
}

// Answers line by line until the client leaves.
void CNoStlsPopServer::Converse(int nFd) {
    SendText(nFd, "+OK ready\r\n");
    std::string strLine;
    char buffer[256];
    while (m_server.AwaitInput(nFd)) {
        const ssize_t nReceived = ::recv(nFd, buffer, sizeof buffer, 0);
        if (nReceived <= 0) return;
        std::lock_guard guard(m_guard);
        if (m_strReceived.size() >= kMaxReceived) return;
        for (ssize_t i = 0; i < nReceived; ++i) {
            m_strReceived += buffer[i];
            strLine += buffer[i];
            if (buffer[i] != '\n') continue;
            SendText(nFd, ReplyTo(strLine));
            strLine.clear();
        }
    }
}

std::string CNoStlsPopServer::ReplyTo(const std::string& strLine) {
    if (strLine == "CAPA\r\n") return "+OK Capability list follows\r\nTOP\r\nUIDL\r\nUSER\r\n.\r\n";
    if (strLine == "QUIT\r\n") return "+OK bye\r\n";
    return "-ERR not here\r\n";
}

}  // namespace pelwick::test
