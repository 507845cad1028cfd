/*
 * Runs the command line front end against an in-memory profile, a fake password protector and
 * scripted POP3 servers, then compares exit code, output and error text. A test first scripts the
 * conversations it expects, then calls Run, then looks at the streams and the store. Store and
 * servers belong to the fixture, so mailboxes added by one Run are there for the next one in the
 * same test. The exit codes seen here are 0 for success, 1 for a well-formed command that failed
 * and 2 for misuse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/CCli.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CRecordingPause.h"
#include "fakes/CRoutingSocketFactory.h"

namespace pelwick::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class CliTest : public ::testing::Test {
protected:
    // Builds a fresh CCli for each command, so two commands of a test share nothing but the
    // fixture's members. Both outputs are emptied first, which means assertions see the last
    // command alone.
    int Run(std::vector<std::string> args, const std::string& strInput = "") {
        m_in.str(strInput);
        // Replacing the text does not reset the stream's state: after a command that read to the
        // end, eofbit would still be set and the next read would fail.
        m_in.clear();
        m_out.str("");
        m_err.str("");
        CCli cli({m_store, m_protector, m_sockets, m_hostLocks, m_pause, m_in, m_out, m_err});
        return cli.Run(args);
    }

    // Mailbox N on host pop<N>.test for user u<N>, password p<N>.
    void AddMailbox(int nNumber, const std::string& strName) {
        // Login derives host, user and password from the number in the same way, so the two
        // helpers have to change together.
        const std::string strN = std::to_string(nNumber);
        // Adding the mailbox through the config command stores the password in its protected form.
        // A failed ASSERT_EQ leaves this helper only; the calling test runs on.
        ASSERT_EQ(Run({"config", strN, "MailboxName=" + strName, "Host=pop" + strN + ".test",
                       "Username=u" + strN, "ReturnEmail=me@here.test", "--password-stdin"},
                      "p" + strN + "\n"),
                  0)
            << m_err.str();
    }

    // Scripts one connection up to the accepted password and returns the server, so the caller
    // chains the rest. Several calls for one number queue several connections in that order. Port
    // 110 is what config stores when no port is given.
    CScriptedServer& Login(int nNumber) {
        const std::string strN = std::to_string(nNumber);
        return m_sockets.Server("pop" + strN + ".test")
            .Accept("pop" + strN + ".test", 110)
            .Send("+OK ready\r\n")
            .Expect("USER u" + strN + "\r\n")
            .Send("+OK\r\n")
            .Expect("PASS p" + strN + "\r\n")
            .Send("+OK\r\n");
    }

    // A scan of two messages without listings.
    CScriptedServer& ScanOfTwo(int nNumber) {
        // The refused CAPA makes the scan ask message by message, and TOP n 0 requests headers
        // without body lines. The second subject carries an escape character for the output tests.
        return Login(nNumber).Expect("STAT\r\n").Send("+OK 2 300\r\n")
            .Expect("CAPA\r\n").Send("-ERR\r\n")
            .Expect("LIST\r\n").Send("+OK\r\n1 100\r\n2 200\r\n.\r\n")
            .Expect("UIDL\r\n").Send("+OK\r\n1 a\r\n2 b\r\n.\r\n")
            .Expect("TOP 1 0\r\n").Send("+OK\r\nFrom: ann@a.test\r\nSubject: Hello\r\n\r\n.\r\n")
            .Expect("TOP 2 0\r\n").Send("+OK\r\nFrom: bob@b.test\r\nSubject: \x1b[2JGone\r\n\r\n.\r\n")
            .Expect("QUIT\r\n");
    }

    CMemoryProfileStore m_store;
    CFakePasswordProtector m_protector;
    CRoutingSocketFactory m_sockets;
    CHostLockMap m_hostLocks;
    CRecordingPause m_pause;
    std::istringstream m_in;
    std::ostringstream m_out, m_err;
};

TEST_F(CliTest, ConfigSavesLikeTheSettingsDialogWithTheProtectedPassword) {
    ASSERT_EQ(Run({"config", "3", "Host=pop.test", "Username=alice", "--password-stdin"},
                  "secret1\n"),
              0)
        << m_err.str();
    EXPECT_EQ(m_store.Value("3", "Active"), "1");
    EXPECT_EQ(m_store.Value("Global", "nUsers"), "3");
    EXPECT_EQ(m_store.Value("3", "PopHostPort"), "110");
    EXPECT_EQ(m_store.Value("3", "SMTPHostPort"), "25");
    // No SMTP server was given, so the POP host is taken over.
    EXPECT_EQ(m_store.Value("3", "SMTPHostName"), "pop.test");
    EXPECT_EQ(m_store.Value("3", "Password"), m_protector.StoredFormOf("secret1"));
    // Looking at the recorded writes, not just the final value, also catches a clear password that
    // was stored and then overwritten.
    for (const auto& strWrite : m_store.Writes()) EXPECT_THAT(strWrite, Not(HasSubstr("secret1")));
    EXPECT_THAT(m_out.str() + m_err.str(), Not(HasSubstr("secret1")));
}

TEST_F(CliTest, ConfigRefusesWhatItCannotStoreAndChangesNothing) {
    // In turn: a password on the command line, an unknown key, a number with a trailing letter, a
    // flag value of 7, a section with a leading zero and a section that is no number.
    const std::vector<std::vector<std::string>> misuses = {
        {"config", "1", "Password=secret1"},
        {"config", "1", "Colour=red"},
        {"config", "1", "PopHostPort=11x"},
        {"config", "1", "AutoCheckFlag=7"},
        {"config", "01", "Host=a"},
        {"config", "x", "Host=a"},
    };
    for (const auto& args : misuses) {
        EXPECT_EQ(Run(args), 2) << args[2];
    }
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    // From here the arguments are well formed, so the result is 1 instead of 2: first no password
    // line arrives on the input, then the protector fails.
    EXPECT_EQ(Run({"config", "1", "Host=a", "--password-stdin"}, ""), 1);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    m_protector.SetFailing(true);
    EXPECT_EQ(Run({"config", "1", "Host=a", "--password-stdin"}, "pw\n"), 1);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(CliTest, ConfigWritesFilterKeysDirectly) {
    ASSERT_EQ(Run({"config", "1", "Host=a", "FilterFrom=news", "FilterReverseFlag=1"}), 0);
    EXPECT_EQ(m_store.Value("1", "FilterFrom"), "news");
    EXPECT_EQ(m_store.Value("1", "FilterReverseFlag"), "1");
    // A filter key that was not named is left absent, not written as an empty value.
    EXPECT_FALSE(m_store.Value("1", "FilterTo").has_value());
}

TEST_F(CliTest, CheckWithoutMailboxesSaysHowToAddOne) {
    EXPECT_EQ(Run({"check"}), 1);
    EXPECT_THAT(m_err.str(), HasSubstr("pelwick-cli config 1"));
}

TEST_F(CliTest, CheckPrintsEachMailboxsTooltipInOrderAndFailsWhenOneDidNot) {
    AddMailbox(1, "Work");
    AddMailbox(2, "Home");
    Login(1).Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    // The refusal comes in the greeting, so no USER follows, yet the client still sends QUIT. The
    // server's line becomes this mailbox's output.
    m_sockets.Server("pop2.test").Accept("pop2.test", 110).Send("-ERR [SYS/TEMP] try later\r\n")
        .Expect("QUIT\r\n");
    EXPECT_EQ(Run({"check"}), 1);
    EXPECT_EQ(m_out.str(), "Work: 0 messages waiting\n-ERR [SYS/TEMP] try later\n");

    // Nothing more is scripted for mailbox 1: naming a number checks that mailbox alone.
    Login(2).Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(Run({"check", "2"}), 0);
    EXPECT_EQ(m_out.str(), "Home: 0 messages waiting\n");
    EXPECT_EQ(Run({"check", "3"}), 1);
    EXPECT_THAT(m_err.str(), HasSubstr("not set up"));
}

TEST_F(CliTest, ListShowsTheMessageListRowsWithNothingRaw) {
    AddMailbox(1, "Work");
    ScanOfTwo(1);
    EXPECT_EQ(Run({"list", "1"}), 0) << m_err.str();
    // A row is sender, subject and size. The escape byte becomes a question mark while the
    // printable rest, [2J, stays.
    EXPECT_EQ(m_out.str(), "ann@a.test-Hello (100)\nbob@b.test-?[2JGone (200)\n");
}

TEST_F(CliTest, ShowPrintsTheRetrievedText) {
    AddMailbox(1, "Work");
    ScanOfTwo(1);
    // Show needs two connections: the scan finds the row, the second one fetches the text.
    Login(1).Expect("TOP 2 200\r\n")
        .Send("+OK\r\nFrom: bob@b.test\r\n\r\n\tindented\r\nbell\x07\r\n..dot\r\n.\r\n")
        .Expect("QUIT\r\n");
    EXPECT_EQ(Run({"show", "1", "2"}), 0) << m_err.str();
    // Line ends become plain newlines and the tab survives, while the bell turns into a question
    // mark. The doubled dot of ..dot is POP3 stuffing and loses one dot; the lone dot ends the
    // text.
    EXPECT_EQ(m_out.str(), "From: bob@b.test\n\n\tindented\nbell?\n.dot\n");
    // Row 3 of two is turned down after the scan, so no second connection is scripted.
    ScanOfTwo(1);
    EXPECT_EQ(Run({"show", "1", "3"}), 1);
    EXPECT_THAT(m_err.str(), HasSubstr("no message at row"));
}

TEST_F(CliTest, DeleteReportsWhatTheServerDid) {
    AddMailbox(1, "Work");
    ScanOfTwo(1);
    // Before DELE the message is compared with the scan: size 100 and id a must still match.
    Login(1).Expect("LIST 1\r\n").Send("+OK 1 100\r\n").Expect("UIDL 1\r\n").Send("+OK 1 a\r\n")
        .Expect("DELE 1\r\n").Send("+OK\r\n").Expect("QUIT\r\n").Send("+OK\r\n");
    // A successful delete scans again. LIST and UIDL are refused here and the command still
    // succeeds.
    Login(1).Expect("STAT\r\n").Send("+OK 1 200\r\n").Expect("CAPA\r\n").Send("-ERR\r\n")
        .Expect("LIST\r\n").Send("-ERR\r\n")
        .Expect("UIDL\r\n").Send("-ERR\r\n").Expect("TOP 1 0\r\n").Send("+OK\r\n\r\n.\r\n")
        .Expect("QUIT\r\n");
    EXPECT_EQ(Run({"delete", "1", "1"}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(), "Message Deleted\n");

    ScanOfTwo(1);
    // The size is now 999 where the scan saw 100, so the client goes straight to QUIT without
    // DELE, and no new scan follows.
    Login(1).Expect("LIST 1\r\n").Send("+OK 1 999\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(Run({"delete", "1", "1"}), 1);
    EXPECT_EQ(m_out.str(), "Error: Message was not deleted!\n");
    EXPECT_THAT(m_err.str(), HasSubstr("Message Not Deleted - msg size mismatch"));
    EXPECT_THAT(m_sockets.Server("pop1.test").Failures(), IsEmpty());
}

TEST_F(CliTest, MisuseGivesTheUsage) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"frobnicate"}), 2);
    EXPECT_EQ(Run({"list"}), 2);
    // The option lacks its value here; in the next call it has one, but the command is still
    // incomplete.
    EXPECT_EQ(Run({"send", "1", "--to"}), 2);
    EXPECT_EQ(Run({"send", "1", "--to", "a@b"}), 2);
    EXPECT_THAT(m_err.str(), HasSubstr("usage: pelwick-cli"));
}

}  // namespace
}  // namespace pelwick::test
