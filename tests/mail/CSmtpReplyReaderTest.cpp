/*
 * Drives the reply reader against a scripted server and checks where one reply ends, what is kept
 * for the next and how the limits on line length and line count hold. The fixture connects a
 * scripted socket before the test body runs, so a body scripts what the server sends and then
 * calls Read, which hands the same reader the same socket each time. The last test covers the
 * verdict on a reply without any socket.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fakes/CScriptedServer.h"
#include "mail/CSmtpReplyReader.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using Outcome = CSmtpReply::Outcome;

class SmtpReplyReaderTest : public ::testing::Test {
protected:
    SmtpReplyReaderTest() {
        m_server.Accept("smtp.test", 25);
        m_socket.Create();
        m_socket.Connect("smtp.test", 25);
    }

    CSmtpReply Read() { return m_reader.ReadReply(m_socket); }

    CScriptedServer m_server;
    // Built from m_server, so it has to stay declared after it: members are constructed in the
    // order of their declaration.
    CScriptedSocket m_socket{m_server};
    CSmtpReplyReader m_reader;
};

TEST_F(SmtpReplyReaderTest, ContinuationLinesBelongToOneReply) {
    m_server.Send("250-smtp.test\r\n250-SIZE 1000\r\n250 HELP\r\n");

    const CSmtpReply reply = Read();
    EXPECT_EQ(reply.m_eOutcome, Outcome::kComplete);
    EXPECT_THAT(reply.m_lines, ElementsAre("250-smtp.test", "250-SIZE 1000", "250 HELP"));
}

TEST_F(SmtpReplyReaderTest, TextAfterAReplyIsKeptForTheNext) {
    m_server.Send("250 first\r\n354 second\r\n");

    EXPECT_THAT(Read().m_lines, ElementsAre("250 first"));
    EXPECT_THAT(Read().m_lines, ElementsAre("354 second"));
    // One receive brought both replies, so the second Read has to be answered from text the reader
    // kept, not from the socket.
    EXPECT_EQ(m_server.Receives(), 1);
}

TEST_F(SmtpReplyReaderTest, CodeWithoutTextAndBareLfEndAReply) {
    m_server.Send("250\r\n221 bye\n");

    EXPECT_THAT(Read().m_lines, ElementsAre("250"));
    EXPECT_THAT(Read().m_lines, ElementsAre("221 bye"));
}

TEST_F(SmtpReplyReaderTest, SilenceBeforeTheLastLineIsNoResponse) {
    struct CCase {
        const char* pszName;
        const char* pszSent;
        bool bClose;
    };
    for (const CCase& silence : {CCase{"closed mid-line", "250 o", true},
                                 CCase{"closed after a continuation", "250-first\r\n", true},
                                 CCase{"receive fails mid-reply", "250-first\r\n", false}}) {
        SCOPED_TRACE(silence.pszName);
        CScriptedServer server;
        server.Accept("smtp.test", 25).Send(silence.pszSent);
        if (silence.bClose) {
            server.Close();
        } else {
            server.FailReceive(kSockETIMEDOUT);
        }
        CScriptedSocket socket(server);
        socket.Create();
        socket.Connect("smtp.test", 25);

        // A new reader for each case, so that text left over from one cannot complete the reply of
        // the next.
        EXPECT_EQ(CSmtpReplyReader().ReadReply(socket).m_eOutcome, Outcome::kNoResponse);
    }
}

TEST_F(SmtpReplyReaderTest, LineLengthIsBoundedAtTheLimit) {
    // "250 " takes four characters, so this line is exactly kMaxLineLength long and the added y
    // puts the second one over by one. The CR LF is not counted.
    const std::string strLongest = "250 " + std::string(CSmtpReplyReader::kMaxLineLength - 4, 'x');
    m_server.Send(strLongest + "\r\n").Send(strLongest + "y\r\n");

    EXPECT_EQ(Read().m_eOutcome, Outcome::kComplete);
    EXPECT_EQ(Read().m_eOutcome, Outcome::kTooLong);
}

TEST_F(SmtpReplyReaderTest, EndlessLineStopsAtTheLimitWithoutReadingOn) {
    m_server.Send(std::string(100 * CSmtpReplyReader::kMaxLineLength, 'x'));

    EXPECT_EQ(Read().m_eOutcome, Outcome::kTooLong);
    // Two receives are allowed beyond the whole division. With a limit of 1000 and 300 bytes a
    // receive, say, 1000 / 300 gives 3 and up to 5 would pass, far below the 334 needed to read
    // all the text.
    EXPECT_LE(m_server.Receives(),
              static_cast<int>(CSmtpReplyReader::kMaxLineLength / CSmtpReplyReader::kReceiveSize + 2));
}

TEST_F(SmtpReplyReaderTest, NumberOfLinesIsBoundedAtTheLimit) {
    std::string strContinuations;
    // Counting from 1 leaves room for the closing line: a limit of 3 would give two continuations,
    // and "250 last" makes the third.
    for (std::size_t i = 1; i < CSmtpReplyReader::kMaxReplyLines; ++i) strContinuations += "250-x\r\n";
    m_server.Send(strContinuations + "250 last\r\n").Send(strContinuations + "250-one more\r\n250 last\r\n");

    const CSmtpReply longest = Read();
    EXPECT_EQ(longest.m_eOutcome, Outcome::kComplete);
    EXPECT_EQ(longest.m_lines.size(), CSmtpReplyReader::kMaxReplyLines);
    EXPECT_EQ(Read().m_eOutcome, Outcome::kTooLong);
}

TEST(SmtpReplyTest, OnlyTwoAndThreeHundredsLetTheTransactionGoOn) {
    struct CCase {
        const char* pszLastLine;
        bool bPositive;
    };
    for (const CCase& line : {CCase{"250 Ok", true}, CCase{"354 go ahead", true}, CCase{"220", true},
                              CCase{"421 closing", false}, CCase{"550 no", false},
                              CCase{"199 what", false}, CCase{"ok", false}, CCase{"", false}}) {
        SCOPED_TRACE(line.pszLastLine);
        CSmtpReply reply;
        reply.m_eOutcome = Outcome::kComplete;
        reply.m_lines = {line.pszLastLine};
        EXPECT_EQ(reply.IsPositive(), line.bPositive);
    }
    // The code 250 alone would count as positive; the outcome has to be looked at as well.
    CSmtpReply unfinished;
    unfinished.m_eOutcome = Outcome::kNoResponse;
    unfinished.m_lines = {"250-first"};
    EXPECT_FALSE(unfinished.IsPositive());
}

}  // namespace
}  // namespace pelwick::test
