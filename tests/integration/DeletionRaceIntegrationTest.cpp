// Another client deletes a message between our scan and our deletion, so the
// numbers the scan saw now name other messages. The deletion must notice and
// delete nothing, even when the message that moved into the target's place
// has exactly the target's size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/CPlainPopClient.h"
#include "integration/CSessionRig.h"
#include "integration/MessageText.h"
#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

constexpr const char* kUser = "carol";
constexpr int kMessages = 7;

struct CRaceRound {
    int nTarget;          // row the deletion asks for; the row before it goes
    bool bNextSameSize;   // the message after the target has the target's size
    const char* pszError; // what the refusal says (a prefix)
};

// Subjects of equal length and bodies of chosen length fix the sizes.
std::string RoundMessage(int nRound, int nMessage, std::size_t nBodyLength) {
    const std::string strSubject = "race r" + std::to_string(nRound) + " m" + std::to_string(nMessage);
    return MessageText("Race <race@example.test>", strSubject, "", nBodyLength);
}

class DeletionRaceIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { PELWICK_REQUIRE_POP3(); }

    void FillRound(int nRound, const CRaceRound& round) {
        ASSERT_EQ("", m_servers.ClearMaildir(kUser));
        std::size_t nBodyLength = 0;
        for (int i = 0; i < kMessages; ++i) {
            const bool bCopiesSize = round.bNextSameSize && i == round.nTarget + 1;
            nBodyLength = bCopiesSize ? nBodyLength : 100 + 40 * static_cast<std::size_t>(i);
            ASSERT_EQ("", m_servers.DropMessage(kUser, RoundMessage(nRound, i, nBodyLength)));
        }
    }

    std::string OtherClientDeletes(int nRow) {
        CPlainPopClient other;
        const std::string strWhyNot = other.Login(m_servers.Pop3Port(), kUser, m_servers.Password(kUser));
        if (!strWhyNot.empty()) return strWhyNot;
        const std::string strReply = other.Ask("DELE " + std::to_string(nRow + 1));
        if (strReply.rfind("+OK", 0) != 0) return "DELE: " + strReply;
        return other.Quit() ? "" : "QUIT not confirmed";
    }

    std::vector<std::string> ServerUids() {
        CPlainPopClient client;
        EXPECT_EQ("", client.Login(m_servers.Pop3Port(), kUser, m_servers.Password(kUser)));
        const auto vecUids = client.Column("UIDL");
        client.Quit();
        return vecUids;
    }

    void RunRound(int nRound, const CRaceRound& round) {
        FillRound(nRound, round);
        CSessionRig rig;
        rig.Configure(kUser, m_servers.Password(kUser), m_servers.Pop3Port());
        ASSERT_EQ(0, rig.CheckWithScan());
        const auto pScan = rig.Session().GetVisibleHeaders();
        ASSERT_EQ(static_cast<std::size_t>(kMessages), pScan->size());
        const auto target = static_cast<std::size_t>(round.nTarget);
        if (round.bNextSameSize) {
            // The fixture itself: only the unique id can tell these two apart.
            ASSERT_EQ((*pScan)[target].m_nSize, (*pScan)[target + 1].m_nSize);
            ASSERT_NE((*pScan)[target].m_strUid, (*pScan)[target + 1].m_strUid);
        }

        ASSERT_EQ("", OtherClientDeletes(round.nTarget - 1));
        EXPECT_EQ(0, rig.Session().DeleteMessage(round.nTarget));
        rig.Session().WaitForChecks();

        const std::string strError = rig.Agent().ErrorText();
        EXPECT_EQ(0u, strError.rfind(round.pszError, 0)) << strError;
        std::vector<std::string> vecExpected;
        for (const CMsgHeader& header : *pScan)
            if (header.m_nIndex != round.nTarget - 1) vecExpected.push_back(header.m_strUid);
        EXPECT_EQ(vecExpected, ServerUids()) << "a message other than the one the other client took is gone";
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
};

TEST_F(DeletionRaceIntegrationTest, DeletesNothingWhenTheRowsMoved) {
    const std::vector<CRaceRound> vecRounds = {
        // The same size in the target's place, at every inner row.
        {1, true, "Message Not Deleted - msg id mismatch"},
        {2, true, "Message Not Deleted - msg id mismatch"},
        {3, true, "Message Not Deleted - msg id mismatch"},
        {4, true, "Message Not Deleted - msg id mismatch"},
        {5, true, "Message Not Deleted - msg id mismatch"},
        {1, false, "Message Not Deleted - msg size mismatch"},
        // The last row: its number names no message any more.
        {kMessages - 1, false, "-ERR"},
    };
    for (std::size_t i = 0; i < vecRounds.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i) + ", target row " + std::to_string(vecRounds[i].nTarget));
        RunRound(static_cast<int>(i), vecRounds[i]);
    }
}

}  // namespace
}  // namespace pelwick::test
