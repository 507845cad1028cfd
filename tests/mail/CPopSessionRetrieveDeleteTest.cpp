/*
 * Plays scripted mail conversations against a session to pin down how it retrieves and deletes
 * single messages, with one SMTP conversation for sending. The retrieval and deletion tests first
 * run Scan, which gives the session the sizes and unique ids that later requests depend on. They
 * then queue the expected commands with their replies, call the session, and compare the return
 * value, the recorded agent calls and the rest of the script. The queueing has to come before the
 * call, because the session consumes the replies while it runs.
 */
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A session whose last scan saw two messages: 1 (1740 octets, uid-a) and
// 2 (1260 octets, uid-b), or the same without unique ids.
class PopRetrieveDeleteTest : public PopSessionFixture {
protected:
    // Configures the session anew, so the check that follows scans whatever the session held
    // before; the table tests rely on this when they call it once per case. With bWithUids false
    // the UIDL listing is refused, and the session then knows its messages by size alone.
    void Scan(bool bWithUids = true) {
        Configure();
        Login().Expect("STAT\r\n").Send("+OK 2 3000\r\n");
        NoPipelining()
            .Expect("LIST\r\n").Send("+OK\r\n1 1740\r\n2 1260\r\n.\r\n")
            .Expect("UIDL\r\n").Send(bWithUids ? "+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n" : "-ERR\r\n")
            .Expect("TOP 1 0\r\n").Send("+OK\r\nFrom: ann@a.test\r\nSubject: one\r\n\r\n.\r\n")
            .Expect("TOP 2 0\r\n").Send("+OK\r\nFrom: bob@b.test\r\nSubject: two\r\n\r\n.\r\n")
            .Expect("QUIT\r\n");
        m_session.CheckThreadProc();
        ExpectWholeScriptPlayed();
        // Drops the agent calls made by the scan, so that a test can compare the complete call
        // list with what its own request caused.
        m_agent.Clear();
    }
};

TEST_F(PopRetrieveDeleteTest, RetrievalAsksForTheScannedSizeAndKeepsTheTextAsReceived) {
    Scan();
    // Index 1 is message number 2, and 1260 is its size from LIST. TOP takes a number of body
    // lines in that place; a line needs at least two octets for its CRLF, so a size in octets is
    // large enough to cover the whole body.
    Login().Expect("TOP 2 1260\r\n")
        .Send("+OK\r\nFrom: bob@b.test\r\nTo: alice@x.test\r\nCc: c@x.test\r\n"
              "Subject: two\r\n\r\nbody\r\n..\r\n...leading\r\n")
        .Send(".\r\n")
        .Expect("QUIT\r\n");
    CMailMessage message;
    ASSERT_EQ(m_session.RetrieveMessage(1, &message), 1);
    // The server doubles a dot at the start of a line, and retrieval takes one off again: ".."
    // becomes "." and "...leading" becomes "..leading". The single dot that ends the reply arrives
    // in a send of its own and must not become part of the text.
    EXPECT_EQ(message.m_strText,
              "From: bob@b.test\r\nTo: alice@x.test\r\nCc: c@x.test\r\nSubject: two\r\n\r\n"
              "body\r\n.\r\n..leading\r\n");
    EXPECT_EQ(message.m_header.m_nIndex, 1);
    EXPECT_EQ(message.m_header.m_strTo, "alice@x.test");
    EXPECT_EQ(message.m_header.m_strCc, "c@x.test");
    // This address occurs nowhere in the reply, so it has to come from the session and not from
    // the message.
    EXPECT_EQ(message.m_header.m_strReturnEmail, "me@here.test");
    EXPECT_THAT(m_agent.Calls(), ElementsAre("UpdateTooltip"));
    ExpectWholeScriptPlayed();
}

// After the blank line, "Subject: quoted" and "To: not-a-header" are body text. Were they parsed,
// they would replace the real values, since a later header line wins over an earlier one.
// Retrieval also accepts Apparently-To as the recipient, which a scan does not.
TEST_F(PopRetrieveDeleteTest, RetrievalParsesHeadersOnlyBeforeTheBlankLine) {
    Scan();
    Login().Expect("TOP 1 1740\r\n")
        .Send("+OK\r\nApparently-To: hidden@x.test\r\nSubject: real\r\n\r\nSubject: quoted\r\n"
              "To: not-a-header\r\n.\r\n")
        .Expect("QUIT\r\n");
    CMailMessage message;
    ASSERT_EQ(m_session.RetrieveMessage(0, &message), 1);
    EXPECT_EQ(message.m_header.m_strSubject, "real");
    EXPECT_EQ(message.m_header.m_strTo, "hidden@x.test");
}

// With no blank line to end the header, both Subject lines count and the second one, "b", is kept.
TEST_F(PopRetrieveDeleteTest, MessageWithoutBlankLineIsParsedAsHeaderToTheEnd) {
    Scan();
    Login().Expect("TOP 1 1740\r\n").Send("+OK\r\nSubject: a\r\nSubject: b\r\n.\r\n")
        .Expect("QUIT\r\n");
    CMailMessage message;
    ASSERT_EQ(m_session.RetrieveMessage(0, &message), 1);
    EXPECT_EQ(message.m_header.m_strSubject, "b");
}

TEST_F(PopRetrieveDeleteTest, RetrievalFailures) {
    struct Case {
        const char* pszName;
        // Only a lambda without captures converts to this pointer type, so each case receives the
        // server as an argument.
        void (*script)(CScriptedServer&);
        const char* pszErrorText;
    };
    const Case cases[] = {
        {"refused",
         [](CScriptedServer& s) { s.Expect("TOP 1 1740\r\n").Send("-ERR no such message\r\n").Expect("QUIT\r\n"); },
         "-ERR no such message"},
        {"lost before the end",
         [](CScriptedServer& s) { s.Expect("TOP 1 1740\r\n").Send("+OK\r\nSubject: a\r\n").FailReceive(); },
         "Error during read from host - Receive -1"},
        {"closed before the end",
         [](CScriptedServer& s) { s.Expect("TOP 1 1740\r\n").Send("+OK\r\nSubject: a\r\n").Close(); },
         "Connection closed before the end of the message - try again"},
    };
    // A refused TOP leaves a working connection, so QUIT still follows it. After a lost or closed
    // connection the script expects nothing more, and the part of the message already received
    // does not count as success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Scan();
        Login();
        c.script(m_server);
        CMailMessage message;
        EXPECT_EQ(m_session.RetrieveMessage(0, &message), 0);
        EXPECT_EQ(m_agent.ErrorText(), c.pszErrorText);
        ExpectWholeScriptPlayed();
    }
}

// The scan saw two messages, so 0 and 1 are the valid indexes. The values just outside on both
// sides are turned down before a connection is opened and without an error text.
TEST_F(PopRetrieveDeleteTest, IndexOutsideTheListConnectsToNobody) {
    Scan();
    CMailMessage message;
    EXPECT_EQ(m_session.RetrieveMessage(2, &message), 0);
    EXPECT_EQ(m_session.RetrieveMessage(-1, &message), 0);
    EXPECT_EQ(m_session.DeleteMessage(2), 0);
    EXPECT_EQ(m_session.DeleteMessage(-1), 0);
    EXPECT_EQ(m_server.Connections(), 1);  // the scan's only
    EXPECT_THAT(m_agent.Calls(), IsEmpty());
}

// Index 1 becomes message number 2 in each command. The size and the id must equal the scanned
// 1260 and uid-b before DELE is sent. The reply to QUIT matters as well, because a POP3 server
// removes marked messages only when the session ends with QUIT.
TEST_F(PopRetrieveDeleteTest, DeletionChecksSizeAndIdThenDeletesAndChecksAgain) {
    Scan();
    Login().Expect("LIST 2\r\n").Send("+OK 2 1260\r\n")
        .Expect("UIDL 2\r\n").Send("+OK 2 uid-b\r\n")
        .Expect("DELE 2\r\n").Send("+OK message 2 deleted\r\n")
        .Expect("QUIT\r\n").Send("+OK bye\r\n");
    // The check the deletion starts.
    Login().Expect("STAT\r\n").Send("+OK 1 1740\r\n");
    NoPipelining()
        .Expect("LIST\r\n").Send("+OK\r\n1 1740\r\n.\r\n")
        .Expect("UIDL\r\n").Send("+OK\r\n1 uid-a\r\n.\r\n")
        .Expect("TOP 1 0\r\n").Send("+OK\r\nFrom: ann@a.test\r\n\r\n.\r\n")
        .Expect("QUIT\r\n");
    EXPECT_EQ(m_session.DeleteMessage(1), 1);
    // The check started by the deletion has to finish before the script and the new count are
    // looked at.
    m_session.WaitForChecks();
    ExpectWholeScriptPlayed();
    EXPECT_EQ(m_session.GetMessageCount(), 1);
}

TEST_F(PopRetrieveDeleteTest, AnotherMessageAtTheSameNumberIsNeverDeleted) {
    struct Case {
        const char* pszName;
        // False makes the scan record no ids, so the deletion goes from LIST straight to DELE
        // without asking UIDL.
        bool bWithUids;
        void (*script)(CScriptedServer&);
        const char* pszErrorText;
    };
    const Case cases[] = {
        {"size differs", true,
         [](CScriptedServer& s) { s.Expect("LIST 1\r\n").Send("+OK 1 999\r\n").Expect("QUIT\r\n"); },
         "Message Not Deleted - msg size mismatch"},
        {"same size, other id", true,
         [](CScriptedServer& s) {
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("UIDL 1\r\n")
                 .Send("+OK 1 uid-other\r\n").Expect("QUIT\r\n");
         },
         "Message Not Deleted - msg id mismatch"},
        {"id refused now", true,
         [](CScriptedServer& s) {
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("UIDL 1\r\n")
                 .Send("-ERR no such message\r\n").Expect("QUIT\r\n");
         },
         "Message Not Deleted - msg id mismatch"},
        {"LIST states no size", false,
         [](CScriptedServer& s) { s.Expect("LIST 1\r\n").Send("+OK\r\n").Expect("QUIT\r\n"); },
         "Message Not Deleted - msg size mismatch"},
        // The size and the id are the third field of a "+OK" reply: a
        // shorter reply's last field, or a reply that is not "+OK", is no
        // evidence of them.
        {"LIST gives a bare number", false,
         [](CScriptedServer& s) { s.Expect("LIST 1\r\n").Send("1740\r\n").Expect("QUIT\r\n"); },
         "Message Not Deleted - msg size mismatch"},
        {"LIST answers without +OK", false,
         [](CScriptedServer& s) { s.Expect("LIST 1\r\n").Send("+OKAY 1 1740\r\n").Expect("QUIT\r\n"); },
         "Message Not Deleted - msg size mismatch"},
        {"UIDL gives a bare id", true,
         [](CScriptedServer& s) {
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("UIDL 1\r\n")
                 .Send("uid-a\r\n").Expect("QUIT\r\n");
         },
         "Message Not Deleted - msg id mismatch"},
        {"UIDL answers without +OK", true,
         [](CScriptedServer& s) {
             // Split at white space, this reply has uid-a as its third field, so only the test for
             // "+OK" turns it down.
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("UIDL 1\r\n")
                 .Send("junk 1\nuid-a\r\n").Expect("QUIT\r\n");
         },
         "Message Not Deleted - msg id mismatch"},
        {"LIST refused", true,
         [](CScriptedServer& s) { s.Expect("LIST 1\r\n").Send("-ERR no such message\r\n").Expect("QUIT\r\n"); },
         "-ERR no such message"},
        {"DELE refused", false,
         [](CScriptedServer& s) {
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("DELE 1\r\n")
                 .Send("-ERR locked\r\n").Expect("QUIT\r\n");
         },
         "-ERR locked"},
        {"QUIT not confirmed", false,
         [](CScriptedServer& s) {
             // DELE was accepted, but without an answer to QUIT the removal is unknown, so the
             // result is 0.
             s.Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("DELE 1\r\n")
                 .Send("+OK\r\n").Expect("QUIT\r\n").FailReceive();
         },
         "Message Not Deleted - the server did not confirm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Scan(c.bWithUids);
        Login();
        c.script(m_server);
        EXPECT_EQ(m_session.DeleteMessage(0), 0);
        // Waiting first means that a check started by mistake would have made its calls by the
        // time they are counted below.
        m_session.WaitForChecks();
        EXPECT_EQ(m_agent.ErrorText(), c.pszErrorText);
        ExpectWholeScriptPlayed();
        EXPECT_EQ(m_agent.Count("SuspendPolling"), 0);  // no check started
    }
}

// The scan has no ids, so a matching size of 1740 is enough for DELE.
TEST_F(PopRetrieveDeleteTest, WithoutIdsEqualSizesAreAllThereIsToGoOn) {
    Scan(false);
    Login().Expect("LIST 1\r\n").Send("+OK 1 1740\r\n").Expect("DELE 1\r\n").Send("+OK\r\n")
        .Expect("QUIT\r\n").Send("+OK\r\n");
    Login().Expect("STAT\r\n").Send("+OK 1 1260\r\n");
    NoPipelining();
    NoListings();
    m_server.Expect("TOP 1 0\r\n").Send("+OK\r\n\r\n.\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(m_session.DeleteMessage(0), 1);
    m_session.WaitForChecks();
    ExpectWholeScriptPlayed();
    // The scan's own UIDL carries no message number, so this text matches only a question about
    // message 1.
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("UIDL 1")));
}

}  // namespace
}  // namespace pelwick::test

namespace pelwick::test {
namespace {

// Sending needs a configured session but no scan. It connects to smtp.test on port 25 and leaves
// the agent alone, so the call list stays empty.
TEST_F(PopRetrieveDeleteTest, SendMailTalksToTheMailboxsSmtpServer) {
    Configure();
    m_session.SetMessageClock(CMessageClock(
        [] { return std::chrono::sys_days{std::chrono::year{2026} / 3 / 3} + std::chrono::hours{14}; },
        [] { return std::string("m1"); }));
    m_server.Accept("smtp.test", 25).Send("220 smtp.test ready\r\n")
        .Expect("HELO here.test\r\n").Send("250 hello\r\n")
        .Expect("MAIL FROM:<me@here.test>\r\n").Send("250 ok\r\n")
        .Expect("RCPT TO:<bob@b.test>\r\n").Send("250 ok\r\n")
        .Expect("DATA\r\n").Send("354 go ahead\r\n")
        .Expect("To: bob@b.test\r\n").Expect("Subject: Hi\r\n").Expect("From: <me@here.test>\r\n")
        .Expect("Date: Tue, 03 Mar 2026 14:00:00 +0000\r\n").Expect("Message-ID: <m1@here.test>\r\n")
        .Expect("\r\n").Expect("Hello Bob\r\n").Expect("\r\n.\r\n").Send("250 queued\r\n")
        .Expect("QUIT\r\n");
    CMailMessage message;
    message.m_header.m_strTo = "bob@b.test";
    message.m_header.m_strFrom = "<me@here.test>";
    message.m_header.m_strSubject = "Hi";
    // The text ends in its own CRLF and the closing sequence starts with another, so an empty line
    // goes out before the final dot.
    message.m_strText = "Hello Bob\r\n";
    EXPECT_EQ(m_session.SendMail(message), 1);
    ExpectWholeScriptPlayed();
    EXPECT_THAT(m_agent.Calls(), IsEmpty());
}

}  // namespace
}  // namespace pelwick::test
