// pelwick-cli as a user runs it, against the real servers: set a mailbox up,
// send to it, see the message arrive, read it and delete it.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "integration/CCliRunner.h"
#include "integration/LoopbackPort.h"
#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

// Each test gets a fresh fixture, so it has to configure the mailboxes it uses itself.
class CliLoopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all.
        if (!CCliRunner::Available()) GTEST_SKIP() << "this build has no pelwick-cli";
        PELWICK_REQUIRE_POP3();
        PELWICK_REQUIRE_SMTP();
    }

    void ConfigureMailbox(int nNumber, const std::string& strName, const std::string& strUser,
                          const std::string& strPassword, int nPopPort) {
        const auto result =
            m_cli.ConfigureMailbox(nNumber, {strName, strUser, strPassword, nPopPort, m_servers.SmtpPort()});
        // ASSERT_EQ returns without a value on failure, so this helper has to return void.
        ASSERT_EQ(0, result.nExitCode) << Describe(result);
    }

    void ConfigureUser(int nNumber, const std::string& strName, const std::string& strUser) {
        ConfigureMailbox(nNumber, strName, strUser, m_servers.Password(strUser), m_servers.Pop3Port());
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
    CCliRunner m_cli;
};

TEST_F(CliLoopIntegrationTest, SendCheckListShowAndDeleteOneMessage) {
    ASSERT_EQ("", m_servers.ClearMaildir("bob"));
    ConfigureUser(1, "Bob", "bob");
    // Not shown on failure: it would put the password into the test log.
    const std::string strProfile = m_cli.ProfileText();
    // Finding the user name shows that real profile text was read; without it, the password's
    // absence below would prove nothing.
    EXPECT_NE(std::string::npos, strProfile.find("Username=bob"));
    EXPECT_EQ(std::string::npos, strProfile.find(m_servers.Password("bob")));

    auto result = m_cli.Run({"check"});
    EXPECT_EQ(0, result.nExitCode) << Describe(result);
    EXPECT_EQ(WaitingLine("Bob", 0), result.strOut);

    // Lines of a lone dot or a leading dot must survive both protocols.
    const std::string strBody = "Hello from the loop\n.\n.leading dot\nlast line\n";
    // The subject holds characters a shell would act on; the list and show steps expect them back
    // unchanged.
    result = m_cli.Run({"send", "1", "--to", "bob@example.test", "--subject", "Loop 1; $(true) *"}, strBody);
    ASSERT_EQ(0, result.nExitCode) << Describe(result);
    EXPECT_EQ("Message sent\n", result.strOut);

    // A mail server may accept a message before it is in the mailbox, so the expected line is
    // awaited here.
    result = m_cli.AwaitCheck(1, WaitingLine("Bob", 1));
    ASSERT_EQ(WaitingLine("Bob", 1), result.strOut) << Describe(result);
    EXPECT_EQ(0, result.nExitCode);

    result = m_cli.Run({"list", "1"});
    EXPECT_EQ(0, result.nExitCode) << Describe(result);
    std::smatch row;
    // The match must cover the whole output and "." does not match a newline, so exactly one row
    // passes. A row ending in "* (412)" puts "412" into row[2].
    ASSERT_TRUE(std::regex_match(result.strOut, row,
                                 std::regex(R"((.*bob@example\.test.*)-Loop 1; \$\(true\) \* \(([0-9]+)\)\n)")))
        << result.strOut;
    // row points into result.strOut, so it has to be read before result is assigned again.
    EXPECT_GT(std::stol(row[2].str()), 0);

    result = m_cli.Run({"show", "1", "1"});
    EXPECT_EQ(0, result.nExitCode) << Describe(result);
    // The line breaks around the text make it match a whole header line, not a part of one.
    EXPECT_NE(std::string::npos, result.strOut.find("\nSubject: Loop 1; $(true) *\n")) << result.strOut;
    // The empty line marks the end of the headers. A dot still doubled from the transfer, as in
    // "..leading dot", would not match.
    EXPECT_NE(std::string::npos, result.strOut.find("\n\nHello from the loop\n.\n.leading dot\nlast line\n"))
        << result.strOut;

    result = m_cli.Run({"delete", "1", "1"});
    EXPECT_EQ(0, result.nExitCode) << Describe(result);
    EXPECT_EQ("Message Deleted\n", result.strOut);

    // Checking again confirms the deletion by the count, not just by the text that delete printed.
    result = m_cli.Run({"check"});
    EXPECT_EQ(0, result.nExitCode) << Describe(result);
    EXPECT_EQ(WaitingLine("Bob", 0), result.strOut);
}

TEST_F(CliLoopIntegrationTest, CheckReportsAMailboxThatCannotConnect) {
    ASSERT_EQ("", m_servers.ClearMaildir("bob"));
    const int nClosedPort = ClosedLoopbackPort();
    ASSERT_NE(0, nClosedPort);
    ConfigureUser(1, "Bob", "bob");
    // Uses the same working login as mailbox 1, so the closed port is the only reason to fail.
    ConfigureMailbox(2, "Gone", "bob", m_servers.Password("bob"), nClosedPort);

    const auto result = m_cli.Run({"check"});
    // One failing mailbox is enough for exit code 1, although the other was checked successfully.
    EXPECT_EQ(1, result.nExitCode) << Describe(result);
    // Comparing the whole output also fixes the order and shows that the failure does not suppress
    // Bob's line.
    EXPECT_EQ(WaitingLine("Bob", 0) + "Socket Connect Failed\n", result.strOut);
}

TEST_F(CliLoopIntegrationTest, RefusedPasswordIsShownWithoutThePassword) {
    const std::string strWrong = "not-the-password-of-bob";
    ConfigureMailbox(1, "Bob", "bob", strWrong, m_servers.Pop3Port());

    const auto result = m_cli.Run({"check", "1"});
    EXPECT_EQ(1, result.nExitCode) << Describe(result);
    // rfind limited to position 0 tests the prefix: the output has to start with the server's own
    // refusal.
    EXPECT_EQ(0u, result.strOut.rfind("-ERR", 0)) << result.strOut;
    // Both streams are searched, since the password could leak through either.
    EXPECT_EQ(std::string::npos, (result.strOut + result.strErr).find(strWrong)) << Describe(result);
}

TEST_F(CliLoopIntegrationTest, CopyIsDeliveredToTheCcRecipient) {
    // Both mailboxes start empty, because the loop below expects a count of exactly 1 in each.
    ASSERT_EQ("", m_servers.ClearMaildir("bob"));
    ASSERT_EQ("", m_servers.ClearMaildir("carol"));
    ConfigureUser(1, "Bob", "bob");
    ConfigureUser(2, "Carol", "carol");

    const auto sent = m_cli.Run(
        {"send", "1", "--to", "bob@example.test", "--cc", "carol@example.test", "--subject", "Copy test"},
        "For both of you\n");
    ASSERT_EQ(0, sent.nExitCode) << Describe(sent);

    const std::vector<std::pair<int, std::string>> vecMailboxes{{1, "Bob"}, {2, "Carol"}};
    for (const auto& [nNumber, strName] : vecMailboxes) {
        SCOPED_TRACE(strName);
        // The checks in this loop are EXPECTs, so Carol's mailbox is examined even when Bob's
        // fails.
        const auto checked = m_cli.AwaitCheck(nNumber, WaitingLine(strName, 1));
        EXPECT_EQ(WaitingLine(strName, 1), checked.strOut) << Describe(checked);
        const auto shown = m_cli.Run({"show", std::to_string(nNumber), "1"});
        EXPECT_NE(std::string::npos, shown.strOut.find("\nSubject: Copy test\n")) << Describe(shown);
        // The Cc line has to appear in Bob's copy as well as in Carol's.
        EXPECT_NE(std::string::npos, shown.strOut.find("\nCc: carol@example.test\n")) << Describe(shown);
        EXPECT_NE(std::string::npos, shown.strOut.find("\nFor both of you\n")) << Describe(shown);
    }
}

}  // namespace
}  // namespace pelwick::test
