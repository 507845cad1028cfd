/*
 * Talks POP3 in clear text over one blocking socket, sending a command and reading its reply
 * before the next. Login opens the session and has to come first; without a socket Ask gives an
 * empty reply, which counts as a refusal. Lines and Column build on Ask, and all reading goes
 * through ReadLine, which closes the socket when a read fails so that later calls give up too.
 * Quit or the destructor closes what is left.
 */
#include "integration/CPlainPopClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "integration/TestServers.h"

namespace pelwick::test {

namespace {

// Every read waits at most this long: longer than Dovecot's penalty delay
// for logins after a refused password.
constexpr int kReceiveTimeoutSeconds = 20;
// Server text is untrusted: lines are cut here.
constexpr std::size_t kMaxLineLength = 4096;
// Far more lines than any mailbox of these tests has.
constexpr int kMaxListingLines = 100000;

bool IsPositive(const std::string& strReply) { return strReply.rfind("+OK", 0) == 0; }

}  // namespace

CPlainPopClient::~CPlainPopClient() { Close(); }

// Resets m_nFd to -1, so a second call does nothing.
void CPlainPopClient::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
}

std::string CPlainPopClient::Login(int nPort, const std::string& strUser,
                                   const std::string& strPassword) {
    Close();
    m_nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nFd < 0) return "socket failed";
    timeval timeout{kReceiveTimeoutSeconds, 0};
    ::setsockopt(m_nFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(m_nFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
    if (::connect(m_nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return "connect failed";
    // The greeting has to be taken off the stream first, or each later reply would be read one
    // command late.
    if (!IsPositive(ReadLine())) return "no greeting";
    const std::string strUserReply = Ask("USER " + strUser);
    if (!IsPositive(strUserReply)) return "USER: " + strUserReply;
    const std::string strPassReply = Ask("PASS " + strPassword);
    if (!IsPositive(strPassReply)) return "PASS: " + strPassReply;
    return {};
}

// A time-out or close ends the session: what follows could not be trusted.
std::string CPlainPopClient::ReadLine() {
    std::string strLine;
    char ch = 0;
    while (m_nFd >= 0 && strLine.size() < kMaxLineLength) {
        // Reads one byte at a time, so nothing past the line end is taken and no buffer has to be
        // kept between calls.
        if (::recv(m_nFd, &ch, 1, 0) != 1) {
            Close();
            return {};
        }
        if (ch == '\n') {
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            return strLine;
        }
        strLine += ch;
    }
    return strLine;
}

std::string CPlainPopClient::Ask(const std::string& strCommand) {
    const std::string strWire = strCommand + "\r\n";
    if (m_nFd < 0 ||
        ::send(m_nFd, strWire.data(), strWire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(strWire.size()))
        return {};
    return ReadLine();
}

std::vector<std::string> CPlainPopClient::Lines(const std::string& strCommand) {
    std::vector<std::string> vecLines;
    if (!IsPositive(Ask(strCommand))) return vecLines;
    for (int i = 0; i < kMaxListingLines && m_nFd >= 0; ++i) {
        std::string strLine = ReadLine();
        // The end mark is tested before the extra dot is removed: a text line "." arrives as ".."
        // and becomes "." only afterwards, so it does not end the listing.
        if (strLine == ".") break;
        if (strLine.rfind("..", 0) == 0) strLine.erase(0, 1);
        vecLines.push_back(std::move(strLine));
    }
    return vecLines;
}

std::vector<std::string> CPlainPopClient::Column(const std::string& strCommand) {
    std::vector<std::string> vecValues;
    for (const std::string& strLine : Lines(strCommand)) {
        const auto nSpace = strLine.find(' ');
        // From "2 1480" this keeps "1480"; a line without a space gives an empty value, so
        // positions still match the listing.
        vecValues.push_back(nSpace == std::string::npos ? std::string() : strLine.substr(nSpace + 1));
    }
    return vecValues;
}

bool CPlainPopClient::Quit() {
    const bool bConfirmed = IsPositive(Ask("QUIT"));
    Close();
    return bConfirmed;
}

}  // namespace pelwick::test
