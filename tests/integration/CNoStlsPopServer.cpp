#include "integration/CNoStlsPopServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "integration/LoopbackPort.h"

namespace pelwick::test {

namespace {

// How often the server looks at the stop flag.
constexpr int kSliceMs = 50;
// The server ends by itself after this, whatever the client does.
constexpr auto kLifetime = std::chrono::seconds(30);
// Far more than a client that gives up after CAPA sends; bounds the record.
constexpr std::size_t kMaxReceived = 64 * 1024;

void SendAll(int nFd, const std::string& strText) {
    std::size_t nSent = 0;
    while (nSent < strText.size()) {
        const ssize_t n = ::send(nFd, strText.data() + nSent, strText.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0) return;
        nSent += static_cast<std::size_t>(n);
    }
}

}  // namespace

CNoStlsPopServer::CNoStlsPopServer() : m_tmEnd(std::chrono::steady_clock::now() + kLifetime) {
    m_nPort = BindLoopbackPort(m_nListenFd);
    if (m_nPort == 0 || ::listen(m_nListenFd, 1) != 0) {
        m_nPort = 0;
        return;
    }
    m_thread = std::thread([this] { Serve(); });
}

CNoStlsPopServer::~CNoStlsPopServer() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_nListenFd >= 0) ::close(m_nListenFd);
}

std::string CNoStlsPopServer::Received() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard guard(m_guard);
    return m_strReceived;
}

bool CNoStlsPopServer::AwaitInput(int nFd) const {
    while (!m_bStop && std::chrono::steady_clock::now() < m_tmEnd) {
        pollfd pfd{nFd, POLLIN, 0};
        if (::poll(&pfd, 1, kSliceMs) > 0) return true;
    }
    return false;
}

void CNoStlsPopServer::Serve() {
    if (!AwaitInput(m_nListenFd)) return;
    const int nFd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (nFd < 0) return;
    Converse(nFd);
    ::close(nFd);
}

// Answers line by line until the client leaves.
void CNoStlsPopServer::Converse(int nFd) {
    SendAll(nFd, "+OK ready\r\n");
    std::string strLine;
    char buffer[256];
    while (AwaitInput(nFd)) {
        const ssize_t nReceived = ::recv(nFd, buffer, sizeof buffer, 0);
        if (nReceived <= 0) return;
        std::lock_guard guard(m_guard);
        if (m_strReceived.size() >= kMaxReceived) return;
        for (ssize_t i = 0; i < nReceived; ++i) {
            m_strReceived += buffer[i];
            strLine += buffer[i];
            if (buffer[i] != '\n') continue;
            SendAll(nFd, ReplyTo(strLine));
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
