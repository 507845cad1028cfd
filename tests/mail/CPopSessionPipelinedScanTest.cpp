/*
 * Checks the mailbox scan that sends many TOP commands in one write and reads the replies from one
 * stream, when the server's CAPA reply lists PIPELINING. A test scripts a whole check in the order
 * of the session: login, STAT, CAPA, LIST, UIDL, TOP and QUIT. Check() then runs it, and Visible()
 * gives the records to compare. The helpers build commands and replies from message numbers, so a
 * wrong pairing of reply and message shows in the sender, the subject or the size.
 */
#include <algorithm>

#include "HeaderFields.h"
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;

// Tuples compare field by field, so one EXPECT_EQ can cover two whole lists of records.
std::vector<HeaderFieldsTuple> FieldsOf(const std::vector<CMsgHeader>& headers) {
    std::vector<HeaderFieldsTuple> fields;
    for (const CMsgHeader& header : headers) fields.push_back(HeaderFields(header));
    return fields;
}

class PopPipelinedScanTest : public PopSessionFixture {
protected:
    PopPipelinedScanTest() { Configure(); }

    CScriptedServer& Pipelining() {
        // The reply has several lines and ends with a lone dot. Returning the server lets a caller
        // go on with the script.
        return m_server.Expect("CAPA\r\n")
            .Send("+OK Capability list follows\r\nTOP\r\nUIDL\r\nPIPELINING\r\nUSER\r\n.\r\n");
    }

    // The commands TOP nFirst 0 to TOP nLast 0 as one write.
    static std::string Tops(int nFirst, int nLast) {
        std::string strWire;
        for (int i = nFirst; i <= nLast; ++i) strWire += "TOP " + std::to_string(i) + " 0\r\n";
        return strWire;
    }

    static std::string NumberedReply(int nNumber) {
        const std::string strNumber = std::to_string(nNumber);
        return TopReply("+OK " + strNumber + "00 octets",
                        "From: sender" + strNumber + "@a.test\r\nSubject: note " + strNumber);
    }

    static std::string NumberedReplies(int nFirst, int nLast) {
        std::string strReplies;
        for (int i = nFirst; i <= nLast; ++i) strReplies += NumberedReply(i);
        return strReplies;
    }

    // Login, STAT and CAPA of a mailbox of nCount messages without listings.
    void MailboxOf(int nCount) {
        Login().Expect("STAT\r\n").Send("+OK " + std::to_string(nCount) + " 9000\r\n");
        // CAPA has to stand between STAT and the listings, because the script is played in order.
        Pipelining();
        NoListings();
    }

    // The first check of a mailbox whose server answers TOP with these
    // replies, pipelined (all replies in one stream) or one at a time.
    std::vector<CMsgHeader> ScanOf(const std::vector<std::string>& replies, bool bPipelined,
                                   const std::string& strFilterFrom) {
        Configure("", strFilterFrom);
        // Cleared after Configure(), so the recorded calls are those of this one check and two
        // scans can be compared.
        m_agent.Clear();
        const int nCount = static_cast<int>(replies.size());
        std::string strSizes = "+OK\r\n";
        std::string strUids = "+OK\r\n";
        // Message 2 is listed with size 1002 and the identifier uid-2.
        for (int i = 1; i <= nCount; ++i) {
            strSizes += std::to_string(i) + " " + std::to_string(1000 + i) + "\r\n";
            strUids += std::to_string(i) + " uid-" + std::to_string(i) + "\r\n";
        }
        Login().Expect("STAT\r\n").Send("+OK " + std::to_string(nCount) + " 9000\r\n");
        bPipelined ? Pipelining() : NoPipelining();
        m_server.Expect("LIST\r\n").Send(strSizes + ".\r\n").Expect("UIDL\r\n").Send(strUids + ".\r\n");
        if (bPipelined) {
            std::string strAll;
            for (const std::string& strReply : replies) strAll += strReply;
            m_server.Expect(Tops(1, nCount)).Send(strAll);
        } else {
            // POP3 numbers messages from 1, the vector from 0.
            for (int i = 1; i <= nCount; ++i) Top(i, replies[static_cast<std::size_t>(i - 1)]);
        }
        m_server.Expect("QUIT\r\n");
        Check();
        return Visible();
    }
};

struct CMailboxCase {
    const char* pszName;
    std::vector<std::string> replies;
};

// The one-at-a-time scan is the reference: the pipelined one, reading the
// same replies from one stream cut into receives wherever it falls, must
// give the same records, hide the same ones and report the same errors.
TEST_F(PopPipelinedScanTest, GivesTheRecordsFilterAndErrorsOfTheOneAtATimeScan) {
    // The header line has 9 + 700 = 709 characters, so it has to be put together from more than
    // one receive.
    const std::string strLongSubject = "Subject: " + std::string(700, 'x');
    // An error reply is a single line without a closing dot, so it is tried both between two
    // replies and at the end. In the body case the lines ".." and ".x" begin with a dot, but the
    // reply ends at the lone one; taking either for the end would shift the replies after it.
    const CMailboxCase cases[] = {
        {"plain",
         {TopReply("+OK 1740 octets", "From: Ann <ann@a.test>\r\nTo: alice@x.test\r\nSubject: Hi"),
          TopReply("+OK", "From: bob@b.test\r\nDate: Mon, 1 Jan 2026"),
          TopReply("+OK 300", "From: news@c.test\r\nSubject: digest")}},
        {"error in the middle",
         {NumberedReply(1), "-ERR message 2 is gone\r\n", NumberedReply(3)}},
        {"error last", {NumberedReply(1), "-ERR no such message\r\n"}},
        {"body lines after the header",
         {"+OK 10 octets\r\nFrom: bob@b.test\r\n\r\nbody\r\n..\r\n.x\r\n.\r\n", NumberedReply(2)}},
        {"folded and repeated headers",
         {TopReply("+OK", "Subject: first part\r\n second part\r\nTo: one\r\nTo: two\r\n"
                          "Cc: c@x.test\r\nMime-Version: 1.0\r\nMIME-Version: 2.0"),
          NumberedReply(2)}},
        {"header line across receives", {TopReply("+OK", strLongSubject), NumberedReply(2)}},
    };
    for (const char* pszFilterFrom : {"", "bob"}) {
        for (const CMailboxCase& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + ", filter From '" + pszFilterFrom + "'");
            const auto oneAtATime = ScanOf(c.replies, false, pszFilterFrom);
            // This has to be a copy, since the next ScanOf() clears the agent's record.
            const auto callsOneAtATime = m_agent.Calls();
            const auto pipelined = ScanOf(c.replies, true, pszFilterFrom);
            EXPECT_EQ(FieldsOf(pipelined), FieldsOf(oneAtATime));
            EXPECT_EQ(m_agent.Calls(), callsOneAtATime);
            // Two empty lists would be equal as well and would prove nothing.
            EXPECT_FALSE(pipelined.empty());
        }
    }
}

TEST_F(PopPipelinedScanTest, RepliesOfSeveralTopsInOneReceiveAreEachRead) {
    MailboxOf(3);
    m_server.Expect(Tops(1, 3)).Send(NumberedReplies(1, 3)).Expect("QUIT\r\n");
    // Guards the script itself: if the three replies outgrew one receive, the test would no longer
    // show what its name says.
    ASSERT_LE(NumberedReplies(1, 3).size(), static_cast<std::size_t>(CPopConnection::kReceiveSize));
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visible[i].m_nIndex, i);
        EXPECT_EQ(visible[i].m_strFrom, "sender" + std::to_string(i + 1) + "@a.test");
        // There is no size listing here, so the size comes from the number in the TOP reply:
        // message 2 says "+OK 200 octets".
        EXPECT_EQ(visible[i].m_nSize, (i + 1) * 100);
    }
}

TEST_F(PopPipelinedScanTest, WindowHoldsThirtyTwoCommandsAndIsToppedUpByHalves) {
    // The message numbers below are worked out for a window of 32 and have to change with it.
    static_assert(CPopSession::kPipelineWindow == 32);
    MailboxOf(40);
    // 16 answers leave 16 commands in flight, which makes room for 16 more; 8 messages remain, so
    // 33 to 40 go out in one write. Replies 17 to 40 come after that write in the script, so a
    // scan that waited for the whole window to be answered would get no further.
    m_server.Expect(Tops(1, 32)).Send(NumberedReplies(1, 16));
    // Half the window answered: the next commands, up to 32 in flight.
    m_server.Expect(Tops(33, 40)).Send(NumberedReplies(17, 40)).Expect("QUIT\r\n");
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 40u);
    EXPECT_EQ(visible[16].m_strFrom, "sender17@a.test");
    EXPECT_EQ(visible[39].m_strSubject, "note 40");
    EXPECT_EQ(visible[39].m_nSize, 4000);
}

// The error reply has no header lines and no closing dot. If the scan looked for a dot after it,
// the third reply would be swallowed. Message 2 keeps its place with an empty record, so the third
// stays at position 2.
TEST_F(PopPipelinedScanTest, ErrorReplyMidWindowSkipsOnlyThatMessage) {
    MailboxOf(3);
    m_server.Expect(Tops(1, 3))
        .Send(NumberedReply(1) + "-ERR message 2 is gone\r\n" + NumberedReply(3))
        .Expect("QUIT\r\n");
    Check();
    const auto visible = Visible();
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].m_strFrom, "sender1@a.test");
    EXPECT_EQ(visible[1].m_strFrom, "");
    EXPECT_EQ(visible[1].m_nSize, 0);
    EXPECT_EQ(visible[2].m_strFrom, "sender3@a.test");
    EXPECT_EQ(visible[2].m_nSize, 300);
    EXPECT_EQ(m_agent.Count("SetErrorText(-ERR message 2 is gone)"), 1);
    EXPECT_EQ(m_agent.ErrorText(), "");  // cleared at the end of the pass
}

TEST_F(PopPipelinedScanTest, BrokenConnectionMidWindowStopsThePassAndTheNextCheckScansAgain) {
    for (const CBreakCase& broken : kBreaks) {
        SCOPED_TRACE(broken.pszName);
        // The session is shared by the rounds, so it is configured anew before the next kind of
        // break.
        Configure();
        MailboxOf(4);
        // Reply 1 is whole, while reply 2 stops in the middle of its From line; that half record
        // must not be listed.
        m_server.Expect(Tops(1, 4)).Send(NumberedReply(1) + "+OK 200 octets\r\nFrom: sen");
        broken.breakOff(m_server);
        // No QUIT on the dead connection.
        Check();
        // Only the whole record is listed, under the error and the server's count.
        auto visible = Visible();
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(visible[0].m_strFrom, "sender1@a.test");
        EXPECT_EQ(m_session.GetMessageCount(), 4);
        // Unlike after a complete pass, the error text stays, because the pass did not reach the
        // end where it is cleared.
        EXPECT_EQ(m_agent.ErrorText(), broken.pszError);

        // The count is unchanged, yet the cut pass is done again.
        MailboxOf(4);
        // The replies start again from message 1, so the record that was already whole is fetched
        // once more.
        m_server.Expect(Tops(1, 4)).Send(NumberedReplies(1, 4)).Expect("QUIT\r\n");
        Check();
        visible = Visible();
        ASSERT_EQ(visible.size(), 4u);
        EXPECT_EQ(visible[1].m_strFrom, "sender2@a.test");
        EXPECT_EQ(visible[3].m_strFrom, "sender4@a.test");
    }
}

// Without pipelining a TOP goes out after the reply to the one before.
TEST_F(PopPipelinedScanTest, TurnedOffTheScanAsksNoCapaAndSendsOneTopAtATime) {
    m_session.SetPipelining(false);
    Login().Expect("STAT\r\n").Send("+OK 2 9000\r\n");
    NoListings();
    Top(1, NumberedReply(1));
    Top(2, NumberedReply(2));
    m_server.Expect("QUIT\r\n");
    Check();
    // An entry is one write, so two separate TOP entries show that they were not joined, and the
    // complete list leaves no place for CAPA.
    EXPECT_THAT(m_server.SentCommands(),
                ElementsAre("USER alice\r\n", "PASS secret1\r\n", "STAT\r\n", "LIST\r\n",
                            "UIDL\r\n", "TOP 1 0\r\n", "TOP 2 0\r\n", "QUIT\r\n"));
    EXPECT_EQ(Visible().size(), 2u);
}

}  // namespace
}  // namespace pelwick::test
