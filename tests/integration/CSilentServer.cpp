#include "integration/CSilentServer.h"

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

}  // namespace

CSilentServer::CSilentServer() : m_tmEnd(std::chrono::steady_clock::now() + kLifetime) {
    m_nPort = BindLoopbackPort(m_nListenFd);
    if (m_nPort == 0 || ::listen(m_nListenFd, 1) != 0) {
        m_nPort = 0;
        return;
    }
    m_thread = std::thread([this] { Serve(); });
}

CSilentServer::~CSilentServer() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_nListenFd >= 0) ::close(m_nListenFd);
}

bool CSilentServer::AwaitInput(int nFd) const {
    while (!m_bStop && std::chrono::steady_clock::now() < m_tmEnd) {
        pollfd pfd{nFd, POLLIN, 0};
        if (::poll(&pfd, 1, kSliceMs) > 0) return true;
    }
    return false;
}

void CSilentServer::Serve() {
    if (!AwaitInput(m_nListenFd)) return;
    const int nFd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (nFd < 0) return;
    m_bAccepted = true;
    HoldUntilClientLeaves(nFd);
    ::close(nFd);
}

// Whatever the client sends (a QUIT at most) is read and left unanswered.
void CSilentServer::HoldUntilClientLeaves(int nFd) const {
    char buffer[256];
    while (AwaitInput(nFd)) {
        if (::recv(nFd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace pelwick::test
