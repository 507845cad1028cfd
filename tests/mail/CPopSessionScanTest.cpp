/*
 * Runs whole mailbox checks against a scripted server and verifies when a check scans, what it
 * records for each message and which calls reach the agent. A check logs in and sends STAT; a
 * changed count, a new configuration, a requested rescan or a scan cut short leads to a full pass
 * with LIST, UIDL and one TOP per message. The filter then decides which records are visible and
 * counted. Tests that run several checks depend on the state left by the one before, so the order
 * of their steps matters.
 */
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PopScanTest : public PopSessionFixture {
protected:
    // Leaves the session freshly configured, so the first check of each test scans whatever count
    // the server reports.
    PopScanTest() { Configure(); }
};

// An empty mailbox causes the same commands with or without a scan, so the difference shows in the
// agent calls: the second check makes neither ResetChime nor ClearError, which belong to a scan.
TEST_F(PopScanTest, UnchangedCountSendsOnlyUserPassStatAndQuit) {
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    ASSERT_EQ(Check(), 0);  // first check after Configure: a rescan of nothing
    m_agent.Clear();
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(Check(), 0);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SuspendPolling", "BeginBusy", "UpdateTooltip",
                                             "EndBusy", "RestartPollTimer", "EndBusy"));
    // One pause for each of the two checks; clearing the agent does not reset this list.
    EXPECT_EQ(m_pause.Pauses(), (std::vector<int>{500, 500}));
}

// LIST and UIDL are matched to the messages by number, and the number less one becomes m_nIndex.
// The first TOP reply states 1740 octets itself, while the second states nothing and falls back to
// the listed 1260.
TEST_F(PopScanTest, ChangedCountScansEveryMessageAndClearsTheError) {
    Login().Expect("STAT\r\n").Send("+OK 2 3000\r\n");
    NoPipelining()
        .Expect("LIST\r\n").Send("+OK 2 messages\r\n1 1740\r\n2 1260\r\n.\r\n")
        .Expect("UIDL\r\n").Send("+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n");
    Top(1, TopReply("+OK 1740 octets", "From: Ann <ann@a.test>\r\nTo: alice@x.test\r\nSubject: Hi"));
    Top(2, TopReply("+OK", "From: bob@b.test\r\nSubject: Lunch\r\nDate: Mon, 1 Jan 2026"));
    m_server.Expect("QUIT\r\n");
    EXPECT_EQ(Check(), 0);

    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].m_nIndex, 0);
    EXPECT_EQ(visible[0].m_strFrom, "Ann <ann@a.test>");
    EXPECT_EQ(visible[0].m_strTo, "alice@x.test");
    EXPECT_EQ(visible[0].m_nSize, 1740);
    EXPECT_EQ(visible[0].m_strUid, "uid-a");
    EXPECT_EQ(visible[0].m_strReturnEmail, "me@here.test");
    EXPECT_EQ(visible[1].m_nIndex, 1);
    EXPECT_EQ(visible[1].m_strSubject, "Lunch");
    EXPECT_EQ(visible[1].m_strDate, "Mon, 1 Jan 2026");
    EXPECT_EQ(visible[1].m_nSize, 1260);  // TOP gave no size: the listed one
    EXPECT_EQ(m_session.GetMessageCount(), 2);
    // ClearError comes after the pass is complete, so an error stays up until a scan has
    // succeeded.
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SuspendPolling", "BeginBusy", "ResetChime",
                                             "UpdateTooltip", "ClearError", "EndBusy",
                                             "RestartPollTimer", "EndBusy"));
}

// With LIST refused, the number in the TOP reply is the only source of a size: 2345 for the first
// message and 0 for the second, whose reply has none. The refused UIDL leaves the id empty.
TEST_F(PopScanTest, WithoutListingsTheSizeIsWhatTopSays) {
    Login().Expect("STAT\r\n").Send("+OK 2 3000\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 2345 octets", "Subject: a"));
    Top(2, TopReply("+OK", "Subject: b"));
    m_server.Expect("QUIT\r\n");
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].m_nSize, 2345);
    EXPECT_EQ(visible[1].m_nSize, 0);
    EXPECT_EQ(visible[0].m_strUid, "");
}

// The pointer to member lets one loop check a different header field in each case.
struct HeaderCase {
    const char* pszHeaders;
    std::string CMsgHeader::*pField;
    const char* pszExpected;
};

TEST_F(PopScanTest, HeaderLinesFollowTheExactNameRules) {
    // A name must match in exact case and be followed by a colon and a space. Just that one space
    // is removed, so "Subject:  Hello" yields " Hello", while a missing space or a tab yields
    // nothing. Folded lines are not joined to the line before, and of two lines with the same name
    // the last one stays.
    const HeaderCase cases[] = {
        {"Mime-Version: 1.0", &CMsgHeader::m_strMimeVersion, "1.0"},
        {"MIME-Version: 1.0", &CMsgHeader::m_strMimeVersion, ""},
        {"Cc: someone", &CMsgHeader::m_strCc, "someone"},
        {"CC: someone", &CMsgHeader::m_strCc, ""},
        {"Subject:Hello", &CMsgHeader::m_strSubject, ""},
        {"Subject:\tHello", &CMsgHeader::m_strSubject, ""},
        {"Subject:  Hello", &CMsgHeader::m_strSubject, " Hello"},
        {"Subject:", &CMsgHeader::m_strSubject, ""},
        {"Subject: first part\r\n second part", &CMsgHeader::m_strSubject, "first part"},
        {"To: one\r\nTo: two", &CMsgHeader::m_strTo, "two"},
        {"Apparently-To: hidden", &CMsgHeader::m_strTo, ""},  // a retrieval rule only
        {"from: lower", &CMsgHeader::m_strFrom, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHeaders);
        // Each case gets its own server and session, so no header value or script failure carries
        // over to the next. The script is written out in full because the fixture's helpers work
        // on its own server.
        CScriptedServer server;
        CScriptedSocketFactory sockets(server);
        CPopSession session(sockets, m_hostLocks, m_pause);
        session.Configure("alice", "secret1", "pop.test", 110, 5000, "", "", "", 25, "", &m_agent,
                          "", "", "", 0);
        server.Accept("pop.test", 110).Send("+OK\r\n").Expect("USER alice\r\n").Send("+OK\r\n")
            .Expect("PASS secret1\r\n").Send("+OK\r\n").Expect("STAT\r\n").Send("+OK 1 10\r\n")
            .Expect("CAPA\r\n").Send("-ERR\r\n")  // a server without CAPA: one at a time
            .Expect("LIST\r\n").Send("-ERR\r\n").Expect("UIDL\r\n").Send("-ERR\r\n")
            .Expect("TOP 1 0\r\n").Send(TopReply("+OK", c.pszHeaders)).Expect("QUIT\r\n");
        session.CheckThreadProc();
        const auto visible = *session.GetVisibleHeaders();
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(visible[0].*c.pField, c.pszExpected);
        EXPECT_THAT(server.Failures(), IsEmpty());
    }
}

// The header ends at the blank line, but the reply goes on to the line with the single dot. The
// session must read up to there before it sends TOP 2; otherwise the body line or the rest of the
// terminator would be read as the reply about message 2.
TEST_F(PopScanTest, RestOfAReplySplitOverReceivesIsNeverTakenForTheNextReply) {
    Login().Expect("STAT\r\n").Send("+OK 2 3000\r\n");
    NoPipelining();
    NoListings();
    m_server.Expect("TOP 1 0\r\n")
        .Send("+OK 100 octets\r\nFrom: first@a.test\r\n\r\n")
        .Send("a body line the server sends anyway\r\n")
        .Send(".\r");
    // Splits the terminator itself: ".\r" and "\n" arrive in separate receives and still have to
    // be recognised together.
    m_server.Send("\n");
    Top(2, TopReply("+OK 200 octets", "From: second@b.test"));
    m_server.Expect("QUIT\r\n");
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].m_strFrom, "first@a.test");
    EXPECT_EQ(visible[1].m_strFrom, "second@b.test");
    EXPECT_EQ(visible[1].m_nSize, 200);
}

// An error reply is a single line with no terminating dot, so waiting for one would swallow the
// next reply. The refused message keeps an empty record in the list, which leaves message 3 at
// position 2.
TEST_F(PopScanTest, ErrorReplyToTopSkipsThatMessageWithoutPhantomHeaderLines) {
    Login().Expect("STAT\r\n").Send("+OK 3 3000\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 10", "From: one"));
    Top(2, "-ERR message 2 is gone\r\n");
    Top(3, TopReply("+OK 30", "From: three"));
    m_server.Expect("QUIT\r\n");
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[1].m_nSize, 0);
    EXPECT_EQ(visible[1].m_strFrom, "");
    EXPECT_EQ(visible[2].m_strFrom, "three");
    EXPECT_EQ(visible[2].m_nSize, 30);
    // The final ClearError also ends the error reported during the pass.
    EXPECT_EQ(m_agent.ErrorText(), "");
    // The error did reach the agent during the pass, though the text is empty at the end.
    EXPECT_EQ(m_agent.Count("SetErrorText(-ERR message 2 is gone)"), 1);
}

// The count drops from 1 to 0, so this check is a full pass too and ends in a second ClearError,
// but with no messages it sends no listing and no TOP.
TEST_F(PopScanTest, EmptyMailboxSendsNoTopAndEmptiesTheList) {
    Login().Expect("STAT\r\n").Send("+OK 1 10\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 10", "From: one"));
    m_server.Expect("QUIT\r\n");
    Check();
    ASSERT_EQ(Visible().size(), 1u);

    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    Check();
    EXPECT_THAT(Visible(), IsEmpty());
    EXPECT_EQ(m_session.GetMessageCount(), 0);
    EXPECT_EQ(m_agent.Count("ClearError"), 2);
}

// A list cut short shows only its whole records and keeps the error up; the
// count stays the server's, and the next check scans again.
TEST_F(PopScanTest, ConnectionLostMidScanStopsThePassAndTheNextCheckScansAgain) {
    for (const CBreakCase& c : kBreaks) {
        SCOPED_TRACE(c.pszName);
        // From the second case on, the session already holds a complete list of 3 messages and the
        // server reports 3 again. Without this request no scan would start and the broken script
        // would not be reached.
        m_session.RequestRescan();
        m_agent.Clear();
        Login().Expect("STAT\r\n").Send("+OK 3 3000\r\n");
        NoPipelining();
        NoListings();
        Top(1, TopReply("+OK 10", "From: one"));
        // The reply breaks off inside the From line, so message 2 must not appear, not even as
        // "tw".
        m_server.Expect("TOP 2 0\r\n").Send("+OK 20\r\nFrom: tw");
        c.breakOff(m_server);
        // No TOP 3 and no QUIT on the dead connection.
        Check();
        ASSERT_EQ(Visible().size(), 1u);
        EXPECT_EQ(Visible()[0].m_strFrom, "one");
        // The count from STAT, while the visible list holds a single record.
        EXPECT_EQ(m_session.GetMessageCount(), 3);
        EXPECT_EQ(m_agent.ErrorText(), c.pszError);
        EXPECT_EQ(m_agent.Count("ClearError"), 0);

        Login().Expect("STAT\r\n").Send("+OK 3 3000\r\n");
        NoPipelining();
        NoListings();
        Top(1, TopReply("+OK 10", "From: one"));
        Top(2, TopReply("+OK 20", "From: two"));
        Top(3, TopReply("+OK 30", "From: three"));
        m_server.Expect("QUIT\r\n");
        Check();
        ASSERT_EQ(Visible().size(), 3u);
        EXPECT_EQ(Visible()[1].m_strFrom, "two");
        EXPECT_EQ(m_agent.ErrorText(), "");
        EXPECT_THAT(m_server.Failures(), IsEmpty());
    }
}

// After AbortNetwork a check fails at once with the same code 4 as a refused login and takes no
// pause. AllowNetwork makes the next check normal again.
TEST_F(PopScanTest, AbortedSessionChecksWithoutConnectingOrPausingUntilAllowedAgain) {
    m_session.m_bCheckingEnabled = 0;
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    // The script is queued before the abort and compared afterwards, which proves that nothing of
    // it was consumed. The same script then serves the check that is allowed.
    const std::string strWholeScript = m_server.Remaining();
    m_session.AbortNetwork();
    EXPECT_EQ(m_session.CheckThreadProc(), 4);
    EXPECT_EQ(m_server.Remaining(), strWholeScript);
    EXPECT_EQ(m_agent.ErrorText(), "Socket Connect Failed");
    EXPECT_THAT(m_pause.Pauses(), IsEmpty());

    m_session.AllowNetwork();
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(m_pause.Pauses(), (std::vector<int>{CPopSession::kHostPauseMs}));
}

TEST_F(PopScanTest, RescanRequestScansAnUnchangedCountOnceAndIsCleared) {
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    Check();
    m_session.RequestRescan();
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    Check();
    // ClearError counts the completed scans here: one for the new configuration and one for the
    // request. The third check leaves it at 2, so the request held for a single check.
    EXPECT_EQ(m_agent.Count("ClearError"), 2);
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    Check();
    EXPECT_EQ(m_agent.Count("ClearError"), 2);
}

TEST_F(PopScanTest, FailedLoginEndsWithCodeFourAndNoRestartOfThePollTimer) {
    m_session.m_bCheckingEnabled = 0;
    m_server.Accept("pop.test", 110).Send("+OK\r\n").Expect("USER alice\r\n").Send("+OK\r\n")
        .Expect("PASS secret1\r\n").Send("-ERR [AUTH] no\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(Check(), 4);
    EXPECT_THAT(m_agent.Calls(), ElementsAre("SuspendPolling", "BeginBusy",
                                             "SetErrorText(-ERR [AUTH] no)", "UpdateTrayIcon",
                                             "EndBusy"));
    // The pause is taken after a refused login as well.
    EXPECT_EQ(m_pause.Pauses(), std::vector<int>{500});
}

// The check itself still succeeds and returns 0; the flag only governs whether the poll timer is
// started again.
TEST_F(PopScanTest, CheckingDisabledDoesNotRestartThePollTimer) {
    m_session.m_bCheckingEnabled = 0;
    Login().Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(m_agent.Count("RestartPollTimer"), 0);
}

// Configure drops the old list at once, without any network traffic, so the count falls from 1 to
// 0 before the next check.
TEST_F(PopScanTest, ConfigureOnAScannedSessionShowsNothingUntilTheNextScan) {
    Login().Expect("STAT\r\n").Send("+OK 1 10\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 10", "From: one"));
    m_server.Expect("QUIT\r\n");
    Check();
    Configure();
    EXPECT_EQ(m_session.GetMessageCount(), 0);
    // Unchanged server count, yet the configured session scans again.
    Login().Expect("STAT\r\n").Send("+OK 1 10\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 10", "From: one"));
    m_server.Expect("QUIT\r\n");
    Check();
    EXPECT_EQ(m_session.GetMessageCount(), 1);
}

// ---- the filter -------------------------------------------------------------

class PopFilterTest : public PopScanTest {
protected:
    // Three messages: from news@a.test, from ann@b.test, subject "News today".
    std::vector<int> VisibleIndexes(const std::string& strTo, const std::string& strFrom,
                                    const std::string& strSubject, int bReverse) {
        // Configuring again for each filter forces a new scan, although the server reports the
        // same 3 messages every time.
        Configure(strTo, strFrom, strSubject, bReverse);
        Login().Expect("STAT\r\n").Send("+OK 3 300\r\n");
        NoPipelining();
        NoListings();
        Top(1, TopReply("+OK 10", "From: news@a.test\r\nTo: alice@x.test\r\nSubject: digest"));
        Top(2, TopReply("+OK 20", "From: ann@b.test\r\nTo: team@x.test\r\nSubject: lunch"));
        Top(3, TopReply("+OK 30", "From: bob@c.test\r\nTo: alice@x.test\r\nSubject: News today"));
        m_server.Expect("QUIT\r\n");
        Check();
        std::vector<int> indexes;
        for (const auto& header : Visible()) indexes.push_back(header.m_nIndex);
        // The count follows the filter: it is the number of visible records and not the 3 that
        // STAT reports.
        EXPECT_EQ(m_session.GetMessageCount(), static_cast<int>(indexes.size()));
        return indexes;
    }
};

TEST_F(PopFilterTest, HidesMatchesOrWithReverseEverythingElse) {
    struct Case {
        const char *pszTo, *pszFrom, *pszSubject;
        int bReverse;
        std::vector<int> expected;
    };
    // With "team" and "news", message 0 is hidden by its sender and message 1 by its recipient,
    // which leaves index 2. An empty text matches nothing, so without any texts the normal filter
    // shows everything and the reversed one shows nothing. Visible records keep their original
    // index.
    const Case cases[] = {
        {"", "", "", 0, {0, 1, 2}},
        {"", "news", "", 0, {1, 2}},
        {"", "news", "", 1, {0}},
        {"", "News", "", 0, {0, 1, 2}},  // case matters
        {"", "", "News", 0, {0, 1}},
        {"team", "", "", 0, {0, 2}},
        {"team", "news", "", 0, {2}},  // either text hides
        {"", "", "", 1, {}},           // reverse with no texts hides everything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszTo) + "|" + c.pszFrom + "|" + c.pszSubject + "|" +
                     std::to_string(c.bReverse));
        EXPECT_EQ(VisibleIndexes(c.pszTo, c.pszFrom, c.pszSubject, c.bReverse), c.expected);
    }
}

// Two records are visible while the server still has 3 messages. The comparison has to use the
// server's count, because comparing 3 with 2 would scan on every check.
TEST_F(PopFilterTest, UnchangedCountKeepsTheFilteredCount) {
    VisibleIndexes("", "news", "", 0);
    Login().Expect("STAT\r\n").Send("+OK 3 300\r\n").Expect("QUIT\r\n");
    Check();
    EXPECT_EQ(m_session.GetMessageCount(), 2);
}

// GetHeader returns 1 even for an index outside the list, so the return value does not tell
// whether the record was filled; a caller has to set the record up beforehand. The message's Cc is
// not copied, and the field keeps "kept".
TEST_F(PopScanTest, GetHeaderCopiesAllButCcAndLeavesTheRecordBeyondTheList) {
    Login().Expect("STAT\r\n").Send("+OK 1 10\r\n");
    NoPipelining();
    NoListings();
    Top(1, TopReply("+OK 10", "From: one\r\nCc: copy@x.test\r\nSubject: s"));
    m_server.Expect("QUIT\r\n");
    Check();
    CMsgHeader header;
    header.m_strCc = "kept";
    EXPECT_EQ(m_session.GetHeader(0, &header), 1);
    EXPECT_EQ(header.m_strFrom, "one");
    EXPECT_EQ(header.m_strCc, "kept");
    CMsgHeader untouched;
    untouched.m_strFrom = "mine";
    EXPECT_EQ(m_session.GetHeader(1, &untouched), 1);
    EXPECT_EQ(untouched.m_strFrom, "mine");
    EXPECT_EQ(m_session.GetHeader(-1, &untouched), 1);
    EXPECT_EQ(untouched.m_strFrom, "mine");
}

}  // namespace
}  // namespace pelwick::test
