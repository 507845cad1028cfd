/*
 * Lets the system pick a free port on the loopback address and reads back which one it was.
 */
#include "integration/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "integration/TestServers.h"

namespace pelwick::test {

int BindLoopbackPort(int& nFd) {
    nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    // sin_port stays 0 from the initialiser, which makes bind choose the port; getsockname then
    // fills in the real one.
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
    socklen_t nLen = sizeof addr;
    if (nFd < 0 || ::bind(nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(nFd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

int ClosedLoopbackPort() {
    int nFd = -1;
    const int nPort = BindLoopbackPort(nFd);
    if (nFd >= 0) ::close(nFd);
    return nPort;
}

}  // namespace pelwick::test
