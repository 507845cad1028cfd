#include "integration/CFaultRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "integration/TestServers.h"

namespace pelwick::test {

namespace {

// How often the relay looks at its sockets.
constexpr int kSliceMs = 50;
// The relay ends by itself after this: a fault test stops and starts the
// servers, seconds each, and runs a few commands.
constexpr auto kLifetime = std::chrono::seconds(300);
// A client command is short; a longer line is not the armed command.
constexpr std::size_t kMaxCommandLength = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// A connected socket, or -1 (a stopped server refuses at once on loopback).
int ConnectUpstream(int nPort) {
    const int nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
    if (::connect(nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

// Adds client bytes to the line being read; true when a whole line matches.
bool SeesCommand(std::string& strLine, const char* pData, std::size_t nSize, const std::regex& rxCommand) {
    bool bSeen = false;
    for (std::size_t i = 0; i < nSize; ++i) {
        if (pData[i] != '\n') {
            if (strLine.size() < kMaxCommandLength) strLine += pData[i];
            continue;
        }
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        bSeen = bSeen || std::regex_search(strLine, rxCommand);
        strLine.clear();
    }
    return bSeen;
}

// The bytes of the chunk up to the end of the nLinesLeft-th line in it;
// nLinesLeft goes down by the lines passed.
std::size_t LinesPrefix(const char* pData, std::size_t nSize, int& nLinesLeft) {
    for (std::size_t i = 0; i < nSize; ++i) {
        if (pData[i] == '\n' && --nLinesLeft == 0) return i + 1;
    }
    return nSize;
}

}  // namespace

CFaultRelay::CFaultRelay(int nUpstreamPort) : m_nUpstreamPort(nUpstreamPort), m_server(kLifetime, 4) {
    m_server.Start([this] { Serve(); });
}

CFaultRelay::~CFaultRelay() { m_server.Stop(); }

void CFaultRelay::ArmCut(const std::string& strCommandPattern, int nReplyLines,
                         std::function<void()> stopServer) {
    std::lock_guard guard(m_guard);
    m_cut = CCut{std::regex(strCommandPattern), std::max(nReplyLines, 1), std::move(stopServer)};
}

std::optional<CFaultRelay::CCut> CFaultRelay::ArmedCut() {
    std::lock_guard guard(m_guard);
    return m_cut;
}

void CFaultRelay::Disarm() {
    std::lock_guard guard(m_guard);
    m_cut.reset();
}

void CFaultRelay::Serve() {
    for (int nClientFd; (nClientFd = m_server.AcceptNext()) >= 0;) {
        RelayOne(nClientFd);
        ::close(nClientFd);
    }
}

void CFaultRelay::RelayOne(int nClientFd) {
    const int nServerFd = ConnectUpstream(m_nUpstreamPort);
    // A stopped server: the client sees its connection end unanswered.
    if (nServerFd < 0) return;
    const std::optional<CCut> cut = ArmedCut();
    std::string strClientLine;
    bool bTriggered = false;
    int nLinesLeft = cut ? cut->nReplyLines : 0;
    std::vector<char> buffer(kChunkBytes);
    pollfd fds[2] = {{nClientFd, POLLIN, 0}, {nServerFd, POLLIN, 0}};
    while (m_server.Running()) {
        if (::poll(fds, 2, kSliceMs) <= 0) continue;
        if (fds[0].revents != 0) {
            const ssize_t n = ::recv(nClientFd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            const auto nSize = static_cast<std::size_t>(n);
            if (cut && !bTriggered)
                bTriggered = SeesCommand(strClientLine, buffer.data(), nSize, cut->rxCommand);
            if (!SendAll(nServerFd, buffer.data(), nSize)) break;
        }
        if (fds[1].revents != 0) {
            const ssize_t n = ::recv(nServerFd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            auto nPass = static_cast<std::size_t>(n);
            if (bTriggered) nPass = LinesPrefix(buffer.data(), nPass, nLinesLeft);
            if (!SendAll(nClientFd, buffer.data(), nPass)) break;
            if (bTriggered && nLinesLeft == 0) {
                // The server goes before the client sees the connection end.
                cut->stopServer();
                Disarm();
                m_bCut = true;
                break;
            }
        }
    }
    ::close(nServerFd);
}

}  // namespace pelwick::test
