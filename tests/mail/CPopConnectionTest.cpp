/*
 * Checks CPopConnection, the line-by-line POP3 transport, against a scripted server and an agent
 * that records what it is told to show. A test first scripts the server's chunks and failures,
 * then calls Open(), and then compares the returned lines and status numbers with the server's
 * counters and the agent's calls. Received bytes stay buffered between calls of ReadLine(), so the
 * number of receives matters as much as the text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fakes/CRecordingAgent.h"
#include "fakes/CScriptedServer.h"
#include "mail/CPopConnection.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A connection already open to the scripted server.
class PopConnectionTest : public ::testing::Test {
protected:
    // The settings get their agent before the connection is built from them. The accepted host and
    // port must match those that Open() uses.
    PopConnectionTest() {
        auto pSettings = std::make_shared<CSessionSettings>();
        pSettings->m_pAgent = &m_agent;
        m_pConnection = std::make_unique<CPopConnection>(m_sockets, pSettings);
        m_server.Accept("pop.test", 110);
    }

    // The socket has to be created before it can connect. EXPECT is used because the ASSERT macros
    // work only in functions that return void.
    CPopConnection& Open() {
        EXPECT_TRUE(m_pConnection->CreateSocket());
        EXPECT_TRUE(m_pConnection->Connect("pop.test", 110));
        return *m_pConnection;
    }

    // Members are destroyed in reverse order, so the connection goes first. It still receives from
    // the server while it is torn down, so it has to stay declared last.
    CScriptedServer m_server;
    CScriptedSocketFactory m_sockets{m_server};
    CRecordingAgent m_agent;
    std::unique_ptr<CPopConnection> m_pConnection;
};

TEST_F(PopConnectionTest, TwoLinesInOneReceiveNeedOneReceive) {
    m_server.Send("+OK one\r\n+OK two\r\n");
    CPopConnection& connection = Open();
    EXPECT_EQ(connection.ReadLine().strLine, "+OK one");
    const CReadResult second = connection.ReadLine();
    EXPECT_EQ(second.strLine, "+OK two");
    // The status of a whole line is its length without CR LF: "+OK two" has 7 characters.
    EXPECT_EQ(second.nStatus, 7);
    EXPECT_EQ(m_server.Receives(), 1);
}

TEST_F(PopConnectionTest, LineSplitOverThreeReceivesIsOneLine) {
    m_server.Send("+OK he").Send("llo wor").Send("ld\r\n");
    EXPECT_EQ(Open().ReadLine().strLine, "+OK hello world");
    EXPECT_EQ(m_server.Receives(), 3);
}

// The first line is not finished by CR alone. Were it cut there, the LF that opens the next chunk
// would be taken as part of the second line.
TEST_F(PopConnectionTest, CrAtTheEndOfAChunkWaitsForTheNextCharacter) {
    m_server.Send("+OK first\r").Send("\n+OK second\r\n");
    CPopConnection& connection = Open();
    EXPECT_EQ(connection.ReadLine().strLine, "+OK first");
    EXPECT_EQ(connection.ReadLine().strLine, "+OK second");  // no stray LF in front
}

TEST_F(PopConnectionTest, LineLongerThanTwentyReceivesIsHandedOutInParts) {
    const std::string strChunk(512, 'x');
    for (int i = 0; i < 21; ++i) m_server.Send(strChunk);
    m_server.Send("tail\r\n");
    CPopConnection& connection = Open();
    // After 20 receives without a line end, ReadLine() hands out what it has: 20 x 512 = 10240
    // characters. The 21st chunk and "tail" remain for the next call, which returns 516.
    const CReadResult first = connection.ReadLine();
    EXPECT_EQ(first.strLine.size(), 20u * 512u);
    EXPECT_EQ(first.nStatus, 20 * 512);
    EXPECT_EQ(connection.ReadLine().strLine, strChunk + "tail");
}

// A closed peer answers a receive with 0 bytes. ReadLine() keeps asking until its limit of 20, so
// the loop ends, and the caller sees an empty line with status 0 and has PeerClosed() to tell the
// reason.
TEST_F(PopConnectionTest, ClosedPeerGivesEmptyLineAfterTwentyReceives) {
    m_server.Close();
    CPopConnection& connection = Open();
    const CReadResult line = connection.ReadLine();
    EXPECT_EQ(line.strLine, "");
    EXPECT_EQ(line.nStatus, 0);
    EXPECT_EQ(m_server.Receives(), 20);
    EXPECT_TRUE(connection.PeerClosed());
}

TEST_F(PopConnectionTest, FailedReceiveAfterPartOfALineGivesThatPartAndMinusOne) {
    m_server.Send("+OK par").FailReceive();
    const CReadResult line = Open().ReadLine();
    EXPECT_EQ(line.strLine, "+OK par");
    // The text alone looks like a good reply; a caller has to look at the status to notice the
    // failure.
    EXPECT_EQ(line.nStatus, -1);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SetErrorText(Error during read from host - Receive -1)",
                                             "UpdateTrayIcon"));
}

TEST_F(PopConnectionTest, WithoutConnectionNothingIsReadOrSent) {
    const CReadResult line = m_pConnection->ReadLine();
    EXPECT_EQ(line.strLine, "");
    EXPECT_EQ(line.nStatus, 0);
    EXPECT_EQ(m_pConnection->SendCommand("NOOP"), 0);
    // Quit() reports success with nothing to close, while SendCommand() returns 0 for a command
    // that did not go out.
    EXPECT_EQ(m_pConnection->Quit(), 1);
    EXPECT_EQ(m_server.Sent(), "");
    EXPECT_THAT(m_agent.Calls(), IsEmpty());
}

TEST_F(PopConnectionTest, CommandGoesOutInOneSendWithCrLf) {
    m_server.Expect("STAT\r\n");
    CPopConnection& connection = Open();
    EXPECT_EQ(connection.SendCommand("STAT"), 1);
    EXPECT_THAT(m_server.SentCommands(), ElementsAre("STAT\r\n"));
    EXPECT_THAT(m_server.Failures(), IsEmpty());
}

TEST_F(PopConnectionTest, FailedSendIsReportedAndKeepsTheConnection) {
    m_server.FailSend();
    CPopConnection& connection = Open();
    EXPECT_EQ(connection.SendCommand("STAT"), 0);
    EXPECT_EQ(m_agent.ErrorText(), "Error sending data to host - Send rc <= 0");
    // The socket stays open after a failed send, so ending the connection is left to the caller.
    EXPECT_TRUE(connection.HasSocket());
}

TEST_F(PopConnectionTest, ErrorReplyIsReportedCutToSixtyFourCharacters) {
    CPopConnection& connection = Open();
    // 5 + 95 = 100 characters, of which the agent is shown the first 64.
    const std::string strReply = "-ERR " + std::string(95, 'e');
    EXPECT_TRUE(connection.IsErrorReply(strReply));
    EXPECT_EQ(m_agent.ErrorText(), strReply.substr(0, 64));
    EXPECT_FALSE(connection.IsErrorReply("+OK"));
    EXPECT_FALSE(connection.IsErrorReply(""));
    // One update for three calls: the "+OK" and the empty reply reported nothing.
    EXPECT_EQ(m_agent.Count("UpdateTrayIcon"), 1);
}

TEST_F(PopConnectionTest, ErrorReplyNeverBringsControlCharactersToTheAgent) {
    CPopConnection& connection = Open();
    // The space after \x07 is needed: b, a and d are hex digits and would be read as part of the
    // escape.
    EXPECT_TRUE(connection.IsErrorReply("-ERR \x1b]0;owned\x07 bad"));
    EXPECT_EQ(m_agent.ErrorText(), "-ERR ?]0;owned? bad");
}

TEST_F(PopConnectionTest, StatusNumberFromTheSecondField) {
    m_server.Send("+OK 1234 octets\r\n+OK\r\n+OK many\r\n-ERR no such message\r\n");
    CPopConnection& connection = Open();
    // A missing number, a word in its place and an error reply give 0 alike. Just the error reply
    // sets an error text, so that is the way to tell it from a real 0.
    EXPECT_EQ(connection.ReadStatusNumber(), 1234);
    EXPECT_EQ(connection.ReadStatusNumber(), 0);
    EXPECT_EQ(connection.ReadStatusNumber(), 0);
    EXPECT_EQ(m_agent.ErrorText(), "");
    EXPECT_EQ(connection.ReadStatusNumber(), 0);
    EXPECT_EQ(m_agent.ErrorText(), "-ERR no such message");
}

TEST_F(PopConnectionTest, QuitSendsQuitAndDropsTheConnectionWithoutReading) {
    m_server.Expect("QUIT\r\n").Send("+OK bye\r\n");
    CPopConnection& connection = Open();
    EXPECT_EQ(connection.Quit(), 1);
    EXPECT_FALSE(connection.HasSocket());
    // The "+OK bye" stays unread; Quit() does not wait for the server.
    EXPECT_EQ(m_server.Receives(), 0);
    EXPECT_EQ(m_server.Sent(), "QUIT\r\n");
}

TEST_F(PopConnectionTest, ReportErrorShowsTheTextAndQuits) {
    m_server.Expect("QUIT\r\n");
    CPopConnection& connection = Open();
    connection.ReportError("Socket Connect Failed");
    // The text is shown first, then Quit() ends the connection. The exact list also shows that
    // quitting adds no call to the agent.
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SetErrorText(Socket Connect Failed)", "UpdateTrayIcon"));
    EXPECT_FALSE(connection.HasSocket());
    EXPECT_EQ(m_server.Sent(), "QUIT\r\n");
}

TEST_F(PopConnectionTest, TeardownDrainsWhatIsLeftAndStops) {
    m_server.Send(std::string(120, 'z')).Close();
    Open();
    // Destroying the connection without Quit() is what starts the drain. It stops at the first
    // receive that brings nothing, so a closed peer ends it at once.
    m_pConnection.reset();
    // 50-byte drains: 50, 50, 20, then the closed peer's 0.
    EXPECT_EQ(m_server.Receives(), 4);
}

}  // namespace
}  // namespace pelwick::test
