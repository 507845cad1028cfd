// The real servers stopped in the middle of the work: a header scan, a
// retrieval and a deletion on Dovecot, a send on Postfix. Each must end in an
// error, leave the profile as it was and report nothing as done that the
// server did not do; once the server is back, the same command works.
//
// The servers here are a private pair, so stopping them disturbs no other
// test. A relay in front of them picks the moment of the stop.

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "integration/CCliRunner.h"
#include "integration/CFaultRelay.h"
#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

// Beside the shared servers' ports and below the system's ephemeral range,
// so no outgoing connection can hold one of them.
constexpr int kPop3Port = 21110;
constexpr int kPop3sPort = 21995;
constexpr int kSmtpPort = 22525;
constexpr int kSubmissionPort = 22587;

class ServerFaultIntegrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_servers = CTestServers::Private("/tmp/pelwick-faults-" + std::to_string(::getpid()), kPop3Port,
                                          kPop3sPort, kSmtpPort, kSubmissionPort);
    }

    static void TearDownTestSuite() {
        if (s_bStarted) s_servers->Purge();
        s_servers.reset();
    }

    void SetUp() override {
        if (!CCliRunner::Available()) GTEST_SKIP() << "this build has no pelwick-cli";
        // The shared servers running says this machine can run them.
        PELWICK_REQUIRE_POP3();
        PELWICK_REQUIRE_SMTP();
        s_bStarted = true;
        ASSERT_EQ("", Servers().Start());
    }

    static const CTestServers& Servers() { return *s_servers; }

    void Configure(int nNumber, const std::string& strName, const std::string& strUser, int nPopPort,
                   int nSmtpPort) {
        const CCliRunner::CMailboxSetup setup{strName, strUser, Servers().Password(strUser), nPopPort, nSmtpPort};
        const auto result = m_cli.ConfigureMailbox(nNumber, setup);
        ASSERT_EQ(0, result.nExitCode) << Describe(result);
    }

    // Mailbox 1, of alice, whose POP3 goes through the relay.
    void ConfigureAliceThrough(const CFaultRelay& pop) {
        ASSERT_NE(0, pop.Port());
        Configure(1, "Alice", "alice", pop.Port(), Servers().SmtpPort());
    }

    // Alice's mailbox filled with nMessages generated ones, through the
    // relay; what "list" showed of it before any cut.
    void GeneratedMailboxThrough(const CFaultRelay& pop, int nMessages, int nSeed, std::string& strListed) {
        ASSERT_EQ("", Servers().ClearMaildir("alice"));
        ASSERT_EQ("", Servers().FillMaildir("alice", nMessages, nSeed));
        ASSERT_NO_FATAL_FAILURE(ConfigureAliceThrough(pop));
        const auto listed = m_cli.Run({"list", "1"});
        ASSERT_EQ(0, listed.nExitCode) << Describe(listed);
        strListed = listed.strOut;
    }

    // The stop the relay runs at its cut; its outcome is checked afterwards.
    std::function<void()> StopServers() {
        return [this] { m_strStopError = Servers().Stop(); };
    }

    // The relay cut and the servers stopped; the profile is as it was.
    void ExpectCutWithProfileKept(const CFaultRelay& relay, const std::string& strProfile) {
        EXPECT_TRUE(relay.HasCut()) << "the armed command never came";
        EXPECT_EQ("", m_strStopError);
        EXPECT_EQ(strProfile, m_cli.ProfileText());
    }

    static inline std::optional<CTestServers> s_servers;
    static inline bool s_bStarted = false;
    std::string m_strStopError;
    CCliRunner m_cli;
};

TEST_F(ServerFaultIntegrationTest, HeaderScanCutShortListsNothingAndTheNextScanListsAll) {
    CFaultRelay pop(Servers().Pop3Port());
    std::string strWhole;
    ASSERT_NO_FATAL_FAILURE(GeneratedMailboxThrough(pop, 40, 11, strWhole));
    const std::string strProfile = m_cli.ProfileText();

    // A few lines into the first header.
    pop.ArmCut("^TOP [0-9]+ 0$", 5, StopServers());
    const auto cut = m_cli.Run({"list", "1"});
    ExpectCutWithProfileKept(pop, strProfile);
    EXPECT_EQ(1, cut.nExitCode) << Describe(cut);
    EXPECT_EQ("", cut.strOut);
    EXPECT_EQ("pelwick-cli: Connection closed while listing mail - the next check retries\n", cut.strErr);

    ASSERT_EQ("", Servers().Start());
    const auto again = m_cli.Run({"list", "1"});
    EXPECT_EQ(0, again.nExitCode) << Describe(again);
    EXPECT_EQ(strWhole, again.strOut);
}

std::vector<std::string> Rows(const std::string& strListed) {
    std::vector<std::string> vecRows;
    std::istringstream listed(strListed);
    for (std::string strRow; std::getline(listed, strRow);) vecRows.push_back(strRow);
    return vecRows;
}

// A text long enough that its retrieval is cut in the middle.
std::string LongMessage(int nLines) {
    std::string strText = "From: dan@example.test\nTo: alice@example.test\nSubject: Long one\n\n";
    for (int i = 1; i <= nLines; ++i) strText += "line " + std::to_string(i) + " of the long message\n";
    return strText;
}

TEST_F(ServerFaultIntegrationTest, RetrievalCutShortShowsNothingAndTheNextRetrievalShowsAll) {
    constexpr int kLines = 5000;
    ASSERT_EQ("", Servers().ClearMaildir("alice"));
    ASSERT_EQ("", Servers().DropMessage("alice", LongMessage(kLines)));
    CFaultRelay pop(Servers().Pop3Port());
    ASSERT_NO_FATAL_FAILURE(ConfigureAliceThrough(pop));
    const std::string strProfile = m_cli.ProfileText();

    // The retrieval asks TOP with the message's size; the scan asks TOP n 0.
    pop.ArmCut("^TOP 1 [1-9]", kLines / 2, StopServers());
    const auto cut = m_cli.Run({"show", "1", "1"});
    ExpectCutWithProfileKept(pop, strProfile);
    EXPECT_EQ(1, cut.nExitCode) << Describe(cut);
    EXPECT_EQ("", cut.strOut);
    EXPECT_EQ("Couldn't get mail message\nConnection closed before the end of the message - try again\n",
              cut.strErr);

    ASSERT_EQ("", Servers().Start());
    const auto again = m_cli.Run({"show", "1", "1"});
    EXPECT_EQ(0, again.nExitCode) << Describe(again);
    EXPECT_NE(std::string::npos, again.strOut.find("\nSubject: Long one\n"));
    EXPECT_NE(std::string::npos, again.strOut.find("\nline 5000 of the long message\n"));
}

// The server deletes at QUIT: stopped after DELE, it has deleted nothing.
TEST_F(ServerFaultIntegrationTest, DeletionCutBeforeQuitDeletesNothingAndTheNextDeletionWorks) {
    CFaultRelay pop(Servers().Pop3Port());
    std::string strWhole;
    ASSERT_NO_FATAL_FAILURE(GeneratedMailboxThrough(pop, 3, 12, strWhole));
    const std::string strProfile = m_cli.ProfileText();

    pop.ArmCut("^DELE 2$", 1, StopServers());
    const auto cut = m_cli.Run({"delete", "1", "2"});
    ExpectCutWithProfileKept(pop, strProfile);
    EXPECT_EQ(1, cut.nExitCode) << Describe(cut);
    EXPECT_EQ("Error: Message was not deleted!\n", cut.strOut);
    EXPECT_EQ("Message Not Deleted - the server did not confirm\n", cut.strErr);

    ASSERT_EQ("", Servers().Start());
    const auto kept = m_cli.Run({"list", "1"});
    EXPECT_EQ(strWhole, kept.strOut) << Describe(kept);
    const auto deleted = m_cli.Run({"delete", "1", "2"});
    EXPECT_EQ("Message Deleted\n", deleted.strOut) << Describe(deleted);
    std::vector<std::string> vecRows = Rows(strWhole);
    ASSERT_EQ(3u, vecRows.size());
    vecRows.erase(vecRows.begin() + 1);
    EXPECT_EQ(vecRows, Rows(m_cli.Run({"list", "1"}).strOut));
}

// Postfix queues a message only at the end of its DATA: stopped after the
// go-ahead, it delivers nothing, and the send is not called sent.
TEST_F(ServerFaultIntegrationTest, SendCutDuringDataIsNotSentAndTheNextSendArrives) {
    ASSERT_EQ("", Servers().ClearMaildir("bob"));
    CFaultRelay smtp(Servers().SmtpPort());
    ASSERT_NE(0, smtp.Port());
    Configure(1, "Alice", "alice", Servers().Pop3Port(), smtp.Port());
    Configure(2, "Bob", "bob", Servers().Pop3Port(), Servers().SmtpPort());
    const std::string strProfile = m_cli.ProfileText();

    smtp.ArmCut("^DATA$", 1, StopServers());
    const auto cut =
        m_cli.Run({"send", "1", "--to", "bob@example.test", "--subject", "Cut short"}, "Never arrives\n");
    ExpectCutWithProfileKept(smtp, strProfile);
    EXPECT_EQ(1, cut.nExitCode) << Describe(cut);
    EXPECT_EQ("", cut.strOut);
    EXPECT_EQ("Message was not sent!\nNo response from mail server - message not sent\n", cut.strErr);

    ASSERT_EQ("", Servers().Start());
    const auto sent =
        m_cli.Run({"send", "1", "--to", "bob@example.test", "--subject", "Sent whole"}, "Arrives\n");
    EXPECT_EQ("Message sent\n", sent.strOut) << Describe(sent);
    const auto checked = m_cli.AwaitCheck(2, WaitingLine("Bob", 1));
    EXPECT_EQ(WaitingLine("Bob", 1), checked.strOut) << Describe(checked);
    const auto listed = m_cli.Run({"list", "2"});
    EXPECT_NE(std::string::npos, listed.strOut.find("-Sent whole (")) << Describe(listed);
    EXPECT_EQ(std::string::npos, listed.strOut.find("Cut short")) << Describe(listed);
}

}  // namespace
}  // namespace pelwick::test
