// The reference for the pipelined header scan: a minimal POP3 client on a
// bare socket with big reads. It logs in, asks CAPA, LIST and UIDL, then
// TOP n 0 for every message with up to kWindow commands in flight, reading
// each reply to its "." and keeping nothing.
//
//   minimal_pop_scan PORT USER PASSWORD

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The same window as the client under test, so that both do the same work.
constexpr int kWindow = 32;
// One read takes what the kernel holds: a minimal client has no reason to
// read less.
constexpr std::size_t kReadSize = 64 * 1024;

// Lines of the server's text, read in big chunks.
class CBufferedLines {
public:
    explicit CBufferedLines(int nFd) : m_nFd(nFd) {}

    // The next line without CR LF; false when the connection ended.
    bool Next(std::string_view& strLine) {
        for (;;) {
            const std::size_t nEnd = m_strBuffer.find("\r\n", m_nStart);
            if (nEnd != std::string::npos) {
                strLine = std::string_view(m_strBuffer).substr(m_nStart, nEnd - m_nStart);
                m_nStart = nEnd + 2;
                return true;
            }
            if (!Fill()) return false;
        }
    }

private:
    bool Fill() {
        m_strBuffer.erase(0, m_nStart);
        m_nStart = 0;
        const std::size_t nOld = m_strBuffer.size();
        m_strBuffer.resize(nOld + kReadSize);
        const ssize_t nRead = ::recv(m_nFd, m_strBuffer.data() + nOld, kReadSize, 0);
        m_strBuffer.resize(nOld + (nRead > 0 ? static_cast<std::size_t>(nRead) : 0));
        return nRead > 0;
    }

    int m_nFd;
    std::string m_strBuffer;
    std::size_t m_nStart = 0;
};

bool SendText(int nFd, const std::string& strText) {
    return ::send(nFd, strText.data(), strText.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(strText.size());
}

bool Positive(CBufferedLines& lines, std::string_view& strLine) {
    return lines.Next(strLine) && strLine.starts_with("+OK");
}

bool SkipToDot(CBufferedLines& lines) {
    for (std::string_view strLine; lines.Next(strLine);) {
        if (strLine == ".") return true;
    }
    return false;
}

// A command whose positive reply has lines up to ".".
bool AskLines(int nFd, CBufferedLines& lines, const std::string& strCommand) {
    std::string_view strLine;
    return SendText(nFd, strCommand + "\r\n") && Positive(lines, strLine) && SkipToDot(lines);
}

int Connect(int nPort) {
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int nOn = 1;
    ::setsockopt(nFd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return nFd;
}

// Login and STAT: the message count, or -1.
long LoginAndCount(int nFd, CBufferedLines& lines, const char* pszUser, const char* pszPassword) {
    std::string_view strLine;
    if (!Positive(lines, strLine)) return -1;
    if (!SendText(nFd, std::string("USER ") + pszUser + "\r\n") || !Positive(lines, strLine)) return -1;
    if (!SendText(nFd, std::string("PASS ") + pszPassword + "\r\n") || !Positive(lines, strLine)) return -1;
    if (!SendText(nFd, "STAT\r\n") || !Positive(lines, strLine)) return -1;
    return std::atol(std::string(strLine.substr(4)).c_str());
}

std::string TopCommands(long nFirst, long nEnd) {
    std::string strWire;
    for (long i = nFirst; i < nEnd; ++i) strWire += "TOP " + std::to_string(i + 1) + " 0\r\n";
    return strWire;
}

// Every TOP n 0, the window topped up by halves; the replies read in order.
long ScanTops(int nFd, CBufferedLines& lines, long nCount) {
    long nSent = 0;
    long nRead = 0;
    for (; nRead < nCount; ++nRead) {
        if (nSent < nCount && nSent - nRead <= kWindow / 2) {
            const long nEnd = std::min(nCount, nRead + kWindow);
            if (!SendText(nFd, TopCommands(nSent, nEnd))) break;
            nSent = nEnd;
        }
        std::string_view strLine;
        if (!lines.Next(strLine)) break;
        if (strLine.starts_with("+OK") && !SkipToDot(lines)) break;
    }
    return nRead;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: minimal_pop_scan PORT USER PASSWORD\n");
        return 2;
    }
    const int nFd = Connect(std::atoi(argv[1]));
    if (nFd < 0) return 1;
    CBufferedLines lines(nFd);
    const long nCount = LoginAndCount(nFd, lines, argv[2], argv[3]);
    if (nCount <= 0 || !AskLines(nFd, lines, "CAPA") || !AskLines(nFd, lines, "LIST") ||
        !AskLines(nFd, lines, "UIDL")) {
        return 1;
    }
    const long nScanned = ScanTops(nFd, lines, nCount);
    SendText(nFd, "QUIT\r\n");
    ::close(nFd);
    std::printf("%ld headers\n", nScanned);
    return nScanned == nCount ? 0 : 1;
}
