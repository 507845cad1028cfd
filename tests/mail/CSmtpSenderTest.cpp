/*
 * Plays SMTP conversations on port 25 without TLS and checks both what goes over the wire and what
 * the agent is told. The fixture's helpers append steps to the one script in m_server, so they
 * have to be called in conversation order: UpToSender or UpToData, the header lines, DateAndId,
 * then BodyAccepted. Send then runs against that script, returning 1 for a message taken and 0 for
 * a failure. ExpectSentAndNoError or ExpectFailure closes most tests, both by way of
 * ExpectWholeScriptPlayed. Refusals at the single steps share one table and are built from
 * StandardConversation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SmtpSenderFixture.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// me@here.test writes to Bob through smtp.test:25, from the machine
// client.test, on Tuesday 3 March 2026 at 14:05:09 UTC.
class SmtpSenderTest : public SmtpSenderFixture {
protected:
    // The fixture's other settings stay as they are; a test may still change any of them before it
    // calls Send.
    SmtpSenderTest() {
        m_settings.m_strSmtpHost = "smtp.test";
        m_settings.m_nSmtpPort = 25;
    }

    // The greeting, HELO and MAIL FROM, all accepted.
    CScriptedServer& UpToSender() {
        // Returns the server itself, so a test can chain its own steps directly behind.
        return m_server.Accept("smtp.test", 25)
            .Send("220 smtp.test ready\r\n")
            .Expect("HELO client.test\r\n")
            .Send("250 smtp.test\r\n")
            .Expect("MAIL FROM:<me@here.test>\r\n")
            .Send("250 2.1.0 Ok\r\n");
    }

    // ...then Bob as the one recipient and DATA, up to the go-ahead.
    CScriptedServer& UpToData() {
        // Stops at the 354, so each test spells out the header lines it expects.
        return UpToSender()
            .Expect("RCPT TO:<bob@there.test>\r\n")
            .Send("250 2.1.5 Ok\r\n")
            .Expect("DATA\r\n")
            .Send("354 End data with <CR><LF>.<CR><LF>\r\n");
    }

    // Date and Message-ID as the clock of this fixture makes them.
    CScriptedServer& DateAndId() {
        // Starts again from m_server, which works because the script only grows at its end. Call
        // it once the From line, or the Cc line if there is one, has been scripted.
        return m_server.Expect("Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n")
            .Expect("Message-ID: <m1.test@client.test>\r\n");
    }

    // The body and the final dot, taken.
    CScriptedServer& BodyAccepted(const std::string& strWireBody) {
        // strWireBody is the body as it goes over the wire, with dots doubled and lines already
        // ended by CR LF. The final dot is a separate piece.
        return m_server.Expect(strWireBody).Expect("\r\n.\r\n").Send("250 2.0.0 Ok: queued\r\n")
            .Expect("QUIT\r\n");
    }

    // Failures catches a line that differs, Done a client that stopped early; neither finds the
    // other's fault. There is no password in these scripts, so what is left may be printed.
    void ExpectWholeScriptPlayed() {
        EXPECT_THAT(m_server.Failures(), IsEmpty());
        EXPECT_TRUE(m_server.Done()) << "left: " << m_server.Remaining();
    }

    // An empty call list means more than no error: a successful send leaves the tray icon alone
    // too.
    void ExpectSentAndNoError() {
        ExpectWholeScriptPlayed();
        EXPECT_THAT(m_agent.Calls(), IsEmpty());
    }

    // Expects exactly these two calls in this order, so an error reported twice fails as well.
    void ExpectFailure(const std::string& strText) {
        ExpectWholeScriptPlayed();
        EXPECT_THAT(m_agent.Calls(), ElementsAre("SetErrorText(" + strText + ")", "UpdateTrayIcon"));
    }

};

TEST_F(SmtpSenderTest, PlainMessageGoesOutWithToSubjectFromDateAndId) {
    // Written out in full instead of with the helpers, so that the whole conversation can be read
    // in one place and does not rest on them.
    m_server.Accept("smtp.test", 25)
        .Send("220 smtp.test ESMTP ready\r\n")
        .Expect("HELO client.test\r\n")
        .Send("250 smtp.test\r\n")
        .Expect("MAIL FROM:<me@here.test>\r\n")
        .Send("250 2.1.0 Ok\r\n")
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Send("250 2.1.5 Ok\r\n")
        .Expect("DATA\r\n")
        .Send("354 End data with <CR><LF>.<CR><LF>\r\n")
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n")
        .Expect("Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n")
        .Expect("Message-ID: <m1.test@client.test>\r\n")
        .Expect("\r\n")
        .Expect("Noon?\r\n")
        .Expect("\r\n.\r\n")
        .Send("250 2.0.0 Ok: queued as 4711\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, CcLineFollowsFromAndEveryCcAddressIsARecipient) {
    // The comma inside the quotes does not separate addresses: this is two recipients, not three.
    // With Bob that makes three RCPT commands.
    m_message.m_header.m_strCc = "carol@there.test, \"Doe, Dan\" <dan@else.test>";
    UpToSender()
        .Expect("RCPT TO:<bob@there.test>\r\n").Send("250 Ok\r\n")
        .Expect("RCPT TO:<carol@there.test>\r\n").Send("250 Ok\r\n")
        .Expect("RCPT TO:<dan@else.test>\r\n").Send("250 Ok\r\n")
        .Expect("DATA\r\n").Send("354 go ahead\r\n")
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n")
        .Expect("Cc: carol@there.test, \"Doe, Dan\" <dan@else.test>\r\n");
    // The Cc line goes before Date and Message-ID, and the empty line after them ends the header.
    DateAndId().Expect("\r\n");
    BodyAccepted("Noon?\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, TwoAddressesInToGetOneRecipientCommandEach) {
    // The commands carry the bare address, while the To line keeps the text as it was typed, name
    // included.
    m_message.m_header.m_strTo = "bob@there.test, Eve <eve@there.test>";
    UpToSender()
        .Expect("RCPT TO:<bob@there.test>\r\n").Send("250 Ok\r\n")
        .Expect("RCPT TO:<eve@there.test>\r\n").Send("250 Ok\r\n")
        .Expect("DATA\r\n").Send("354 go ahead\r\n")
        .Expect("To: bob@there.test, Eve <eve@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId().Expect("\r\n");
    BodyAccepted("Noon?\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, OneRefusedRecipientStopsTheSendBeforeData) {
    // Bob is accepted before the second address is refused, yet he gets nothing either: a message
    // goes to all its recipients or to none.
    m_message.m_header.m_strTo = "bob@there.test, nobody@there.test";
    UpToSender()
        .Expect("RCPT TO:<bob@there.test>\r\n").Send("250 Ok\r\n")
        .Expect("RCPT TO:<nobody@there.test>\r\n")
        .Send("550 5.1.1 <nobody@there.test>: Recipient address rejected\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("550 5.1.1 <nobody@there.test>: Recipient address rejected");
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("DATA")));
}

// The standard conversation, step by step: what the client sends, then the
// server's accepting reply.
struct CStep {
    // Empty for the greeting, where the server speaks first.
    std::vector<std::string> clientSends;
    std::string strReply;
};

// CRefusalCase picks a step by its index here, so the order matters: 0 greeting, 1 HELO, 2 MAIL
// FROM, 3 RCPT TO, 4 DATA, 5 the message with its final dot. A step put in between would shift the
// numbers in the table.
std::vector<CStep> StandardConversation() {
    return {
        {{}, "220 smtp.test ready\r\n"},
        {{"HELO client.test\r\n"}, "250 smtp.test\r\n"},
        {{"MAIL FROM:<me@here.test>\r\n"}, "250 Ok\r\n"},
        {{"RCPT TO:<bob@there.test>\r\n"}, "250 Ok\r\n"},
        {{"DATA\r\n"}, "354 go ahead\r\n"},
        {{"To: Bob <bob@there.test>\r\n", "Subject: Lunch\r\n", "From: <me@here.test>\r\n",
          "Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n", "Message-ID: <m1.test@client.test>\r\n",
          "\r\n", "Noon?\r\n", "\r\n.\r\n"},
         "250 Ok: queued\r\n"},
    };
}

struct CRefusalCase {
    const char* pszStep;
    std::size_t nStep;  // in StandardConversation
    const char* pszReply;
    const char* pszErrorText;
};

// Found by GoogleTest through the namespace of the type; a failing case is shown by its step name.
void PrintTo(const CRefusalCase& refusal, std::ostream* pStream) { *pStream << refusal.pszStep; }

class SmtpRefusalTest : public SmtpSenderTest,
                        public ::testing::WithParamInterface<CRefusalCase> {};

TEST_P(SmtpRefusalTest, RefusalEndsTheSendWithQuitAndShowsTheReply) {
    const CRefusalCase& refusal = GetParam();
    const std::vector<CStep> steps = StandardConversation();
    m_server.Accept("smtp.test", 25);
    // Runs up to and including the refused step. For nStep 3 the steps 0 to 2 get their accepting
    // replies, RCPT TO is expected and answered with the refusal, and steps 4 and 5 are not
    // scripted, so a client that went on would fail.
    for (std::size_t i = 0; i <= refusal.nStep; ++i) {
        for (const std::string& strSend : steps[i].clientSends) m_server.Expect(strSend);
        m_server.Send(i == refusal.nStep ? refusal.pszReply : steps[i].strReply);
    }
    // The same ending for each case, even when the greeting itself was the refusal.
    m_server.Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure(refusal.pszErrorText);
}

// The error texts are the reply lines without their CR LF. The last case differs: an empty line
// gives nothing to show, so the text for a missing reply takes its place.
INSTANTIATE_TEST_SUITE_P(
    EachStep, SmtpRefusalTest,
    ::testing::Values(
        CRefusalCase{"Greeting", 0, "554 no service for you\r\n", "554 no service for you"},
        CRefusalCase{"GreetingBusy", 0, "421 try again later\r\n", "421 try again later"},
        CRefusalCase{"Helo", 1, "501 5.5.4 Syntax: HELO hostname\r\n", "501 5.5.4 Syntax: HELO hostname"},
        CRefusalCase{"MailFrom", 2, "451 4.3.0 try later\r\n", "451 4.3.0 try later"},
        CRefusalCase{"RcptTo", 3, "550 5.1.1 unknown user\r\n", "550 5.1.1 unknown user"},
        CRefusalCase{"Data", 4, "554 5.5.1 no valid recipients\r\n", "554 5.5.1 no valid recipients"},
        CRefusalCase{"EndOfData", 5, "552 5.3.4 message too big\r\n", "552 5.3.4 message too big"},
        // Text that is no reply at all is not taken for acceptance.
        CRefusalCase{"EndOfDataNoCode", 5, "hello there\r\n", "hello there"},
        CRefusalCase{"EmptyReplyLine", 2, "\r\n", "No response from mail server - message not sent"}),
    [](const auto& info) { return std::string(info.param.pszStep); });

TEST_F(SmtpSenderTest, MultiLineRefusalShowsItsFirstLine) {
    // The line is shown as it came, hyphen included. The second line still belongs to the same
    // refusal and must not be taken for the reply to QUIT.
    UpToSender()
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Send("550-5.1.1 The account you tried to reach does not exist.\r\n"
              "550 5.1.1 Please check the address.\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("550-5.1.1 The account you tried to reach does not exist.");
}

TEST_F(SmtpSenderTest, RefusalTextIsCutAt64AndMadeSafeToShow) {
    // Two escape characters and a bell each become one question mark, so the length does not
    // change, and the cut comes after 64 characters, right behind the last "and" shown below.
    UpToSender()
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Send("550 \x1b[2J\x1b]0;owned\x07 rejected because this text goes on and on and on\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("550 ?[2J?]0;owned? rejected because this text goes on and on and");
}

TEST_F(SmtpSenderTest, ServerThatFallsSilentFailsTheSend) {
    const std::string strNoResponse = "No response from mail server - message not sent";
    struct CCase {
        const char* pszWhen;
        bool bClose;
    };
    // A timeout and a closed connection look the same to the user, so both cases expect one text.
    for (const CCase& silence : {CCase{"receive fails", false}, CCase{"server closes", true}}) {
        SCOPED_TRACE(silence.pszWhen);
        // Each case has its own server, sockets and agent, since script steps and recorded calls
        // would otherwise pile up from one case to the next. Settings, message and clock are
        // shared because Send does not have to change them.
        CScriptedServer server;
        CScriptedSocketFactory sockets(server);
        CRecordingAgent agent;
        server.Accept("smtp.test", 25)
            .Send("220 smtp.test ready\r\n")
            .Expect("HELO client.test\r\n")
            .Send("250 smtp.test\r\n")
            .Expect("MAIL FROM:<me@here.test>\r\n");
        if (silence.bClose) {
            server.Close();
        } else {
            server.FailReceive(kSockETIMEDOUT);
        }
        // QUIT is tried even after the server has closed.
        server.Expect("QUIT\r\n");

        CSmtpSender sender(sockets, agent, m_clock);
        EXPECT_EQ(sender.Send(m_settings, m_message), 0);
        EXPECT_THAT(server.Failures(), IsEmpty());
        EXPECT_TRUE(server.Done()) << "left: " << server.Remaining();
        EXPECT_THAT(agent.Calls(), ElementsAre("SetErrorText(" + strNoResponse + ")", "UpdateTrayIcon"));
    }
}

TEST_F(SmtpSenderTest, SilentGreetingFailsWithNothingSentButQuit) {
    // The client waits for the greeting before it says HELO, so a silent server gets to see
    // nothing but the QUIT.
    m_server.Accept("smtp.test", 25).FailReceive(kSockETIMEDOUT).Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("No response from mail server - message not sent");
    EXPECT_THAT(m_server.SentCommands(), ElementsAre("QUIT\r\n"));
}

TEST_F(SmtpSenderTest, ReplyCutOffMidLineIsNoResponse) {
    // The code 220 has arrived, but without an end of line it is no reply yet, and HELO must not
    // follow.
    m_server.Accept("smtp.test", 25).Send("220 smtp.te").Close();

    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(m_agent.ErrorText(), "No response from mail server - message not sent");
    EXPECT_THAT(m_server.Sent(), Not(HasSubstr("HELO")));
}

TEST_F(SmtpSenderTest, RefusedConnectionNamesTheSocketError) {
    // No Accept is scripted, as no connection comes about. The error number passed here comes back
    // as its name in quotes, and without a connection there is no QUIT.
    m_server.RefuseConnect(kSockECONNREFUSED);

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Connect failed, 'WSAECONNREFUSED'");
    EXPECT_THAT(m_server.SentCommands(), IsEmpty());
}

TEST_F(SmtpSenderTest, SocketThatCannotBeCreatedFailsBeforeAnyConnect) {
    // The first step of a send fails, so the connection count shows that the sender did not go on
    // with a socket it does not have.
    m_server.FailCreate(kSockEMFILE);

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Create send socket failed");
    EXPECT_EQ(m_server.Connections(), 0);
    EXPECT_THAT(m_server.SentCommands(), IsEmpty());
}

TEST_F(SmtpSenderTest, FailedSendOfTheDataFailsTheMessageWithoutTheFinalDot) {
    // The To line still goes out and the next send fails. From there a final dot would make the
    // server accept half a message, so the client must leave it out and say QUIT only.
    UpToData()
        .Expect("To: Bob <bob@there.test>\r\n")
        .FailSend(kSockECONNRESET)
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Error sending to mail server - message not sent");
    EXPECT_THAT(m_server.SentCommands(), Not(::testing::Contains("\r\n.\r\n")));
}

TEST_F(SmtpSenderTest, FailedSendOfACommandFailsTheMessage) {
    // The send that fails is the HELO, the first one after the greeting. It gives the same text as
    // a failure inside the data.
    m_server.Accept("smtp.test", 25)
        .Send("220 smtp.test ready\r\n")
        .FailSend(kSockECONNRESET)
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Error sending to mail server - message not sent");
}

TEST_F(SmtpSenderTest, BodyLinesAreDotStuffedAndGetCrLf) {
    // Two characters over the 998 that a mail line may hold without its CR LF, so this line has to
    // be split into 998 and 2.
    const std::string strLong(1000, 'x');
    // Mixes the line ends: CR LF, a bare LF and a bare CR each end a line and leave as CR LF. "."
    // becomes ".." and ".x" becomes "..x", as a lone dot would end the data early; the dot in
    // "x.y" is not at the start and stays single.
    m_message.m_strText = ".\r\n.x\nplain\rx.y\r\n" + strLong + "\r\n";
    UpToData()
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId().Expect("\r\n");
    BodyAccepted("..\r\n..x\r\nplain\r\nx.y\r\n" + std::string(998, 'x') + "\r\nxx\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, EmptyBodyStillEndsTheData) {
    // No body piece is sent at all; the empty line after the header is followed directly by the
    // final dot.
    m_message.m_strText.clear();
    UpToData()
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId().Expect("\r\n").Expect("\r\n.\r\n").Send("250 Ok: queued\r\n").Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, LineBreakInAFieldRefusesTheMessageWithNothingSent) {
    struct CCase {
        // A pointer to a member, so that each case can put its value into one header field and
        // leave the others valid.
        std::string CMsgHeader::*pField;
        const char* pszValue;
        const char* pszErrorText;
    };
    // Left in, the first value would add a Bcc line of its own to the header. The cases cover CR
    // LF, a bare CR and a bare LF, and the last two show that a break at the very end counts as
    // well.
    const CCase cases[] = {
        {&CMsgHeader::m_strSubject, "Lunch\r\nBcc: everyone@there.test",
         "Message not sent - remove the line break in the Subject field"},
        {&CMsgHeader::m_strSubject, "Lunch\rtoday", "Message not sent - remove the line break in the Subject field"},
        {&CMsgHeader::m_strTo, "bob@there.test\nRCPT TO:<eve@there.test>",
         "Message not sent - remove the line break in the To field"},
        {&CMsgHeader::m_strFrom, "<me@here.test>\n", "Message not sent - remove the line break in the From field"},
        {&CMsgHeader::m_strCc, "carol@there.test\r\n", "Message not sent - remove the line break in the Cc field"},
    };
    for (const CCase& field : cases) {
        SCOPED_TRACE(field.pszValue);
        // A new agent for each case, because the call list below is compared as a whole. The
        // server can be shared, since no case may reach it.
        CRecordingAgent agent;
        CMailMessage message = m_message;
        // Reads as (message.m_header).*(field.pField), because the member dot binds tighter than
        // the pointer-to-member operator.
        message.m_header.*field.pField = field.pszValue;

        CSmtpSender sender(m_sockets, agent, m_clock);
        EXPECT_EQ(sender.Send(m_settings, message), 0);
        EXPECT_THAT(agent.Calls(), ElementsAre(std::string("SetErrorText(") + field.pszErrorText + ")",
                                               "UpdateTrayIcon"));
    }
    EXPECT_EQ(m_server.Connections(), 0);
    EXPECT_THAT(m_server.SentCommands(), IsEmpty());
}

TEST_F(SmtpSenderTest, LineBreakInThisHostRefusesTheMessageWithNothingSent) {
    // This name goes into the HELO command, where the break would turn the rest into a second
    // command with a forged sender.
    m_settings.m_strThisHost = "client.test\r\nMAIL FROM:<spoof@there.test>";

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Message not sent - remove the line break in this host's name in the mailbox settings");
    EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(SmtpSenderTest, MultiLineReplyIsReadWhole) {
    // If the client stopped at the first line of the greeting, "220-no unsolicited mail" would be
    // read as the answer to HELO and each later reply would be off as well.
    m_server.Accept("smtp.test", 25)
        .Send("220-smtp.test ESMTP\r\n220-no unsolicited mail\r\n220 ready\r\n")
        .Expect("HELO client.test\r\n")
        .Send("250-smtp.test\r\n250-PIPELINING\r\n250-SIZE 10240000\r\n250 8BITMIME\r\n")
        .Expect("MAIL FROM:<me@here.test>\r\n")
        .Send("250 Ok\r\n")
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Send("250 Ok\r\n")
        .Expect("DATA\r\n")
        .Send("354 go ahead\r\n")
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId().Expect("\r\n");
    BodyAccepted("Noon?\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, ReplySplitOverReceivesIsReadWhole) {
    // The greeting breaks inside the code, inside the text and between CR and LF. The HELO reply
    // breaks right after "250", which would be a full reply if a line end followed; the reader has
    // to wait for the rest.
    m_server.Accept("smtp.test", 25)
        .Send("22").Send("0 smtp.test re").Send("ady\r").Send("\n")
        .Expect("HELO client.test\r\n")
        .Send("250-smtp.test\r\n250").Send(" HELP\r\n")
        .Expect("MAIL FROM:<me@here.test>\r\n")
        .Send("250 Ok\r\n")
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Send("250 Ok\r\n")
        .Expect("DATA\r\n")
        .Send("354 go ahead\r\n")
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId().Expect("\r\n");
    BodyAccepted("Noon?\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

// The script sends nothing after RCPT TO, so a client that dropped the rest of the receive would
// wait for an answer that has already come.
TEST_F(SmtpSenderTest, TwoRepliesInOneReceiveAnswerTwoCommands) {
    // The refusal of RCPT arrives with the acceptance of MAIL FROM; it must
    // be taken as the reply to RCPT, not lost with the first one.
    m_server.Accept("smtp.test", 25)
        .Send("220 smtp.test ready\r\n")
        .Expect("HELO client.test\r\n")
        .Send("250 smtp.test\r\n")
        .Expect("MAIL FROM:<me@here.test>\r\n")
        .Send("250 Ok\r\n550 5.7.1 relay denied\r\n")
        .Expect("RCPT TO:<bob@there.test>\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("550 5.7.1 relay denied");
}

TEST_F(SmtpSenderTest, OverlongReplyFailsTheSend) {
    // With "220 " in front the line is four characters over the limit. The code reads as an
    // acceptance, but the reply is not used, and its text is not shown either.
    m_server.Accept("smtp.test", 25)
        .Send("220 " + std::string(CSmtpReplyReader::kMaxLineLength, 'x') + "\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("Mail server reply too long - message not sent");
}

TEST_F(SmtpSenderTest, NonAsciiTextGetsMimeHeadersAndAnEncodedSubject) {
    // The subject has to be turned into an encoded word, since header lines are plain ASCII here.
    // The body keeps its UTF-8 bytes, which the 8bit header announces. These MIME lines follow the
    // Message-ID, and an all-ASCII message goes without them.
    m_message.m_header.m_strSubject = "Grüße";
    m_message.m_strText = "Schöne Grüße\r\n";
    UpToData()
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n")
        .Expect("From: <me@here.test>\r\n");
    DateAndId()
        .Expect("MIME-Version: 1.0\r\n")
        .Expect("Content-Type: text/plain; charset=UTF-8\r\n")
        .Expect("Content-Transfer-Encoding: 8bit\r\n")
        .Expect("\r\n");
    BodyAccepted("Schöne Grüße\r\n");

    EXPECT_EQ(Send(), 1);
    ExpectSentAndNoError();
}

TEST_F(SmtpSenderTest, EmptyThisHostSendsHeloWithNothingAfterTheSpace) {
    // Unlike a line break, an empty name is not refused on this side: the command goes out with
    // its trailing space, and the server's complaint is what the user sees.
    m_settings.m_strThisHost.clear();
    m_server.Accept("smtp.test", 25)
        .Send("220 smtp.test ready\r\n")
        .Expect("HELO \r\n")
        .Send("501 5.5.4 Syntax: HELO hostname\r\n")
        .Expect("QUIT\r\n");

    EXPECT_EQ(Send(), 0);
    ExpectFailure("501 5.5.4 Syntax: HELO hostname");
}

TEST_F(SmtpSenderTest, OneSenderCanSendTwice) {
    UpToData()
        .Expect("To: Bob <bob@there.test>\r\n")
        .Expect("Subject: Lunch\r\n")
        .Expect("From: <me@here.test>\r\n");
    // A stray line comes with the last reply of the first conversation; the
    // second conversation must not take it for its greeting.
    DateAndId().Expect("\r\n").Expect("Noon?\r\n").Expect("\r\n.\r\n")
        .Send("250 Ok: queued\r\n250 stray\r\n").Expect("QUIT\r\n");
    // The second conversation goes behind the first in the same script. Were the stray 250 taken
    // for its greeting, the replies would shift by one, and the 250 meant for MAIL FROM would seem
    // to accept Bob.
    UpToSender().Expect("RCPT TO:<bob@there.test>\r\n").Send("550 no\r\n").Expect("QUIT\r\n");

    CSmtpSender sender(m_sockets, m_agent, m_clock);
    EXPECT_EQ(sender.Send(m_settings, m_message), 1);
    EXPECT_EQ(sender.Send(m_settings, m_message), 0);
    // Both sends share one agent, so the exact call list also proves that the first send reported
    // nothing.
    ExpectFailure("550 no");
    EXPECT_EQ(m_server.Connections(), 2);
}

}  // namespace
}  // namespace pelwick::test
