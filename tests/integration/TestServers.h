#pragma once

// The real loopback mail servers of scripts/test-servers, as the integration
// tests see them: where they listen, whether they answer, and their Maildirs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelwick::test {

class CTestServers {
public:
    // Reads PELWICK_TEST_* (set by scripts/test); the defaults match
    // scripts/test-servers, so a plain ctest against started servers works.
    static CTestServers FromEnvironment();
    // A set of servers of its own, for tests that stop them: state under
    // strMailDir (below /tmp), the same users, the given ports.
    static CTestServers Private(const std::string& strMailDir, int nPop3Port, int nPop3sPort, int nSmtpPort,
                                int nSubmissionPort);

    static constexpr const char* kHost = "127.0.0.1";
    static constexpr const char* kNotRunning =
        "test servers not running: start them with scripts/test-servers start";

    int Pop3Port() const { return m_nPop3Port; }
    int Pop3sPort() const { return m_nPop3sPort; }
    int SmtpPort() const { return m_nSmtpPort; }
    int SubmissionPort() const { return m_nSubmissionPort; }
    const std::string& MailDir() const { return m_strMailDir; }
    // The servers' self-signed certificate (CN localhost, SAN 127.0.0.1).
    std::string CaCertFile() const;
    // Password of a test user of the servers; empty when the user is unknown.
    std::string Password(const std::string& strUser) const;

    // Empty when the server answers, else why not (for the skip message).
    std::string Pop3Unavailable() const;
    std::string SmtpUnavailable() const;

    // Start (or reload) and stop both servers; each returns an empty string
    // or the failure. A stop cuts every open connection.
    std::string Start() const;
    std::string Stop() const;
    // Stops both and deletes the state folder.
    std::string Purge() const;

    // Mailbox set-up; each returns an empty string or the failure.
    std::string ClearMaildir(const std::string& strUser) const;
    std::string DropMessage(const std::string& strUser, const std::string& strText) const;
    std::string FillMaildir(const std::string& strUser, int nCount, int nSeed) const;

private:
    std::string Unavailable(int nPort) const;
    std::string MaildirOf(const std::string& strUser) const;
    std::string RunScript(const std::vector<std::string>& vecArgs) const;
    std::string RunServersScript(const std::vector<std::string>& vecArgs) const;

    int m_nPop3Port = 0;
    int m_nPop3sPort = 0;
    int m_nSmtpPort = 0;
    int m_nSubmissionPort = 0;
    std::string m_strStartError;  // why scripts/test could not start them
    std::string m_strMailDir;
    std::string m_strUsers;
};

}  // namespace pelwick::test

// GTEST_SKIP returns from the calling function, so these belong in a test
// body or SetUp.
#define PELWICK_REQUIRE_SERVER_(whyNot)                                              \
    do {                                                                             \
        const std::string strWhyNot_ = (whyNot);                                     \
        if (!strWhyNot_.empty())                                                     \
            GTEST_SKIP() << ::pelwick::test::CTestServers::kNotRunning << " ("       \
                         << strWhyNot_ << ")";                                       \
    } while (0)
#define PELWICK_REQUIRE_POP3() \
    PELWICK_REQUIRE_SERVER_(::pelwick::test::CTestServers::FromEnvironment().Pop3Unavailable())
#define PELWICK_REQUIRE_SMTP() \
    PELWICK_REQUIRE_SERVER_(::pelwick::test::CTestServers::FromEnvironment().SmtpUnavailable())
