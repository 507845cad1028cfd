// Proves the harness on its own: the real servers answer on loopback and the
// Maildir helpers change what POP3 reports. Plain POSIX sockets only, so a
// fault here is the harness's, not the mail engine's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

// Every read waits at most this long; a loopback server answers in ms.
constexpr int kReceiveTimeoutSeconds = 5;
// No reply line of these servers comes near this.
constexpr std::size_t kMaxLineLength = 4096;

class TestServersSmokeTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }

    void Connect(int nPort) {
        m_nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_nFd, 0);
        timeval timeout{kReceiveTimeoutSeconds, 0};
        ::setsockopt(m_nFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_nFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(nPort));
        ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
        ASSERT_EQ(0, ::connect(m_nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr));
    }

    // One reply line without its CR LF, or "" on time-out, close or overlong
    // line (server text is untrusted: bounded, byte by byte).
    std::string ReadLine() {
        std::string strLine;
        char ch = 0;
        while (strLine.size() < kMaxLineLength && ::recv(m_nFd, &ch, 1, 0) == 1) {
            if (ch == '\n') {
                if (!strLine.empty() && strLine.back() == '\r')
                    strLine.pop_back();
                return strLine;
            }
            strLine += ch;
        }
        return {};
    }

    std::string Ask(const std::string& strCommand) {
        const std::string strWire = strCommand + "\r\n";
        if (::send(m_nFd, strWire.data(), strWire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(strWire.size()))
            return {};
        return ReadLine();
    }

    // Logs in as the user and returns the STAT reply.
    std::string StatOf(const CTestServers& servers, const std::string& strUser) {
        Connect(servers.Pop3Port());
        EXPECT_EQ(0u, ReadLine().rfind("+OK", 0));
        EXPECT_EQ(0u, Ask("USER " + strUser).rfind("+OK", 0));
        // The reply, not the command, goes into any failure message.
        EXPECT_EQ(0u, Ask("PASS " + servers.Password(strUser)).rfind("+OK", 0)) << "login of " << strUser;
        const std::string strStat = Ask("STAT");
        Ask("QUIT");
        ::close(m_nFd);
        m_nFd = -1;
        return strStat;
    }

    int m_nFd = -1;
};

TEST_F(TestServersSmokeTest, Pop3GreetsAndSaysGoodbye) {
    PELWICK_REQUIRE_POP3();
    Connect(CTestServers::FromEnvironment().Pop3Port());
    // Dovecot greets loopback (a trusted network) with an [XCLIENT] code.
    EXPECT_EQ(0u, ReadLine().rfind("+OK", 0));
    EXPECT_EQ(0u, Ask("QUIT").rfind("+OK", 0));
}

TEST_F(TestServersSmokeTest, SmtpGreetsAndSaysGoodbye) {
    PELWICK_REQUIRE_SMTP();
    Connect(CTestServers::FromEnvironment().SmtpPort());
    EXPECT_EQ(0u, ReadLine().rfind("220 ", 0));
    EXPECT_EQ(0u, Ask("QUIT").rfind("221", 0));
}

// Clear, drop and fill are what other integration tests build their
// mailboxes with: STAT must follow each of them.
TEST_F(TestServersSmokeTest, MaildirHelpersChangeWhatStatReports) {
    PELWICK_REQUIRE_POP3();
    const CTestServers servers = CTestServers::FromEnvironment();
    const std::string strUser = "carol";
    ASSERT_EQ("", servers.ClearMaildir(strUser));
    EXPECT_EQ("+OK 0 0", StatOf(servers, strUser));

    // POP3 counts sizes with CR LF line ends: 4 lines of LF text grow by 4.
    const std::string strMessage = "From: a@example.test\nSubject: one\n\nbody\n";
    ASSERT_EQ("", servers.DropMessage(strUser, strMessage));
    ASSERT_EQ("", servers.DropMessage(strUser, strMessage));
    EXPECT_EQ("+OK 2 " + std::to_string(2 * (strMessage.size() + 4)), StatOf(servers, strUser));

    ASSERT_EQ("", servers.FillMaildir(strUser, 3, 7));
    EXPECT_EQ(0u, StatOf(servers, strUser).rfind("+OK 5 ", 0));

    ASSERT_EQ("", servers.ClearMaildir(strUser));
    EXPECT_EQ("+OK 0 0", StatOf(servers, strUser));
}

// A user name becomes a path and a script argument: refused before either.
TEST(TestServersHelperTest, RefusesUserNamesThatAreNotPlainNames) {
    const CTestServers servers = CTestServers::FromEnvironment();
    for (const std::string strUser : {"", "../carol", "carol/../bob", ".hidden", "Carol", "carol;true", "a b"}) {
        EXPECT_EQ("bad user name", servers.ClearMaildir(strUser)) << strUser;
        EXPECT_EQ("bad user name", servers.DropMessage(strUser, "x\n")) << strUser;
        EXPECT_EQ("bad user name", servers.FillMaildir(strUser, 1, 1)) << strUser;
    }
}

TEST(TestServersHelperTest, KnowsThePasswordsOfTheTestUsersOnly) {
    const CTestServers servers = CTestServers::FromEnvironment();
    if (std::getenv("PELWICK_MAIL_USERS") == nullptr) {
        EXPECT_EQ("secret3", servers.Password("carol"));
    }
    EXPECT_EQ("sink", servers.Password("sink"));
    EXPECT_EQ("", servers.Password("car"));
    EXPECT_EQ("", servers.Password("nobody"));
}

using Probe = std::string (CTestServers::*)() const;

// Runs the probe with the variables set, then puts the old values back.
std::string ProbeWith(const std::vector<std::pair<std::string, std::string>>& vecEnv, Probe pProbe) {
    std::vector<std::optional<std::string>> vecOld;
    for (const auto& [strName, strValue] : vecEnv) {
        const char* pszOld = std::getenv(strName.c_str());
        vecOld.push_back(pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        ::setenv(strName.c_str(), strValue.c_str(), 1);
    }
    const std::string strWhy = (CTestServers::FromEnvironment().*pProbe)();
    for (std::size_t i = 0; i < vecEnv.size(); ++i) {
        if (vecOld[i])
            ::setenv(vecEnv[i].first.c_str(), vecOld[i]->c_str(), 1);
        else
            ::unsetenv(vecEnv[i].first.c_str());
    }
    return strWhy;
}

// A port bound but not listening refuses connections: a server that is down.
int RefusingPort(int& nFd) {
    nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
    socklen_t nLen = sizeof addr;
    if (nFd < 0 || ::bind(nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(nFd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

// Without servers the tests must skip with a reason, never pass or hang.
TEST(TestServersHelperTest, TellsWhyAServerIsUnavailable) {
    int nFd = -1;
    const std::string strPort = std::to_string(RefusingPort(nFd));
    ASSERT_NE("0", strPort);

    const std::string strRefused = ProbeWith(
        {{"PELWICK_TEST_SERVERS", "1"}, {"PELWICK_TEST_POP3_PORT", strPort}}, &CTestServers::Pop3Unavailable);
    EXPECT_NE(std::string::npos, strRefused.find("127.0.0.1:" + strPort + ": Connection refused")) << strRefused;

    EXPECT_EQ("bad port number in the environment",
              ProbeWith({{"PELWICK_TEST_SERVERS", "1"}, {"PELWICK_TEST_SMTP_PORT", "12x"}},
                        &CTestServers::SmtpUnavailable));
    EXPECT_EQ("bad port number in the environment",
              ProbeWith({{"PELWICK_TEST_SERVERS", "1"}, {"PELWICK_TEST_SMTP_PORT", "70000"}},
                        &CTestServers::SmtpUnavailable));
    // scripts/test passes on why it could not start them.
    EXPECT_EQ("must run as root",
              ProbeWith({{"PELWICK_TEST_SERVERS", "0"}, {"PELWICK_TEST_SERVERS_ERROR", "must run as root"}},
                        &CTestServers::Pop3Unavailable));
    ::close(nFd);
}

}  // namespace
}  // namespace pelwick::test
