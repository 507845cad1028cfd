/*
 * Checks how CPopSession::QueryCount() reads the reply to STAT and what it tells the agent. Stat()
 * opens a new connection for its one STAT, while the session lives through the whole test, so a
 * second call is judged against the count that the first one left.
 */
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;

class PopCountTest : public PopSessionFixture {
protected:
    PopCountTest() { Configure(); }

    long Stat(const std::string& strReply) {
        m_server.Accept("pop.test", 110).Expect("STAT\r\n").Send(strReply);
        auto pConnection = m_session.MakeConnection();
        pConnection->CreateSocket();
        pConnection->Connect("pop.test", 110);
        // Clearing after the connect leaves the calls of QueryCount() alone on record.
        m_agent.Clear();
        return m_session.QueryCount(*pConnection);
    }
};

TEST_F(PopCountTest, EmptyMailboxOnAFreshSession) {
    EXPECT_EQ(Stat("+OK 0 0\r\n"), 0);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("UpdateTooltip"));
    EXPECT_EQ(m_session.GetMessageCount(), 0);
}

// Going up from 0 to 3 and to 4 or down to 2 resets the chime; a repeated 2 just updates the
// tooltip.
TEST_F(PopCountTest, AnyChangeOfTheCountResetsTheChime) {
    EXPECT_EQ(Stat("+OK 3 1240\r\n"), 3);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("ResetChime", "UpdateTooltip"));
    EXPECT_EQ(m_session.GetMessageCount(), 3);

    EXPECT_EQ(Stat("+OK 4 2000\r\n"), 4);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("ResetChime", "UpdateTooltip"));
    EXPECT_EQ(m_session.GetMessageCount(), 4);  // until the scan applies the filter

    EXPECT_EQ(Stat("+OK 2 900\r\n"), 2);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("ResetChime", "UpdateTooltip"));

    EXPECT_EQ(Stat("+OK 2 900\r\n"), 2);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("UpdateTooltip"));
}

TEST_F(PopCountTest, ErrorReplyKeepsTheCountsAndShowsTheLine) {
    Stat("+OK 3 1240\r\n");
    // The 0 returned here means failure, not an empty mailbox, so the session keeps its 3.
    EXPECT_EQ(Stat("-ERR mailbox locked\r\n"), 0);
    EXPECT_EQ(m_session.GetMessageCount(), 3);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SetErrorText(-ERR mailbox locked)", "UpdateTrayIcon"));
}

TEST_F(PopCountTest, AbsurdCountsAreNeitherNegativeNorBelievedBeyondTheLimit) {
    EXPECT_EQ(Stat("+OK -5 100\r\n"), 0);
    // Twenty digits do not fit in 64 bits; the number ends at the limit and does not wrap.
    EXPECT_EQ(Stat("+OK 99999999999999999999 1\r\n"), CPopSession::kMaxMessagesBelieved);
}

TEST_F(PopCountTest, AcknowledgeAndHasCountChanged) {
    Stat("+OK 3 1240\r\n");
    EXPECT_EQ(m_session.HasCountChanged(), 1);
    m_session.AcknowledgeCount();
    EXPECT_EQ(m_session.HasCountChanged(), 0);
}

}  // namespace
}  // namespace pelwick::test
