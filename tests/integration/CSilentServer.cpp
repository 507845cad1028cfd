#include "integration/CSilentServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace pelwick::test {

namespace {

// The server ends by itself after this, whatever the client does.
constexpr auto kLifetime = std::chrono::seconds(30);

}  // namespace

CSilentServer::CSilentServer() : m_server(kLifetime, 1) {
    m_server.Start([this] { Serve(); });
}

CSilentServer::~CSilentServer() { m_server.Stop(); }

void CSilentServer::Serve() {
    const int nFd = m_server.AcceptNext();
    if (nFd < 0) return;
    m_bAccepted = true;
    HoldUntilClientLeaves(nFd);
    ::close(nFd);
}

// Whatever the client sends (a QUIT at most) is read and left unanswered.
void CSilentServer::HoldUntilClientLeaves(int nFd) const {
    char buffer[256];
    while (m_server.AwaitInput(nFd)) {
        if (::recv(nFd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace pelwick::test
