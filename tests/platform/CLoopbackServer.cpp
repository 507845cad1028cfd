/*
 * Binds a loopback socket, then serves one connection per call of Serve on m_thread. The handler
 * gets the accepted descriptor and uses the static helpers on it, while Serve's thread closes it
 * afterwards. Reads wait through WaitReadable, so a silent client cannot block them for good.
 */
#include "CLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pelwick {

CLoopbackServer::CLoopbackServer(int nBacklog) {
    m_nListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    // The port was left 0, so bind picks a free one and getsockname, which must come after it,
    // writes that port into address.
    if (m_nListener < 0 ||
        ::bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (nBacklog >= 0 && ::listen(m_nListener, nBacklog) != 0) ||
        ::getsockname(m_nListener, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        // A constructor that throws gets no destructor call, so the socket must be closed here.
        if (m_nListener >= 0) ::close(m_nListener);
        throw std::runtime_error("no loopback listener");
    }
    m_nPort = ntohs(address.sin_port);
}

CLoopbackServer::~CLoopbackServer() {
    // The thread may still be polling or accepting on the listener, so it has to end before the
    // descriptor is closed.
    Join();
    ::close(m_nListener);
}

void CLoopbackServer::Serve(Handler handler) {
    // Assigning to a std::thread that is still joinable terminates the program, so Join must come
    // between two calls of Serve.
    m_thread = std::thread([this, handler = std::move(handler)] {
        if (!WaitReadable(m_nListener)) return;
        const int nConnection = ::accept(m_nListener, nullptr, nullptr);
        if (nConnection < 0) return;
        handler(nConnection);
        ::close(nConnection);
    });
}

void CLoopbackServer::Join() {
    if (m_thread.joinable()) m_thread.join();
}

bool CLoopbackServer::WaitReadable(int nDescriptor) {
    pollfd entry{nDescriptor, POLLIN, 0};
    // poll also reports a hangup or an error here; the recv that follows tells these from data.
    return ::poll(&entry, 1, kWaitMs) > 0;
}

bool CLoopbackServer::ReadAll(int nConnection, std::string& strReceived) {
    char buffer[16384];
    while (WaitReadable(nConnection)) {
        const ssize_t nRead = ::recv(nConnection, buffer, sizeof buffer, 0);
        if (nRead == 0) return true;
        if (nRead < 0) return false;
        strReceived.append(buffer, static_cast<std::size_t>(nRead));
    }
    return false;
}

std::string CLoopbackServer::ReadLine(int nConnection) {
    std::string strLine;
    char ch = 0;
    // Reads single bytes so that whatever follows the LF stays in the socket for the next call. A
    // close or a run-out wait returns what came so far, possibly nothing.
    while (ch != '\n' && WaitReadable(nConnection) && ::recv(nConnection, &ch, 1, 0) == 1) {
        strLine += ch;
    }
    return strLine;
}

void CLoopbackServer::SendText(int nConnection, const std::string& strText) {
    std::size_t nSent = 0;
    while (nSent < strText.size()) {
        const ssize_t n =
            ::send(nConnection, strText.data() + nSent, strText.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0) return;
        nSent += static_cast<std::size_t>(n);
    }
}

}  // namespace pelwick
