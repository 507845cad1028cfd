// The pipelined header scan against Dovecot, which offers PIPELINING: the
// same real mailbox scanned both ways must give the same records.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../mail/HeaderFields.h"
#include "integration/CPlainPopClient.h"
#include "integration/CSessionRig.h"
#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

constexpr const char* kUser = "alice";
// Many windows of TOP commands, and messages of every shape the generator makes.
constexpr int kMessages = 300;
constexpr int kSeed = 23;

class PipelinedScanIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        PELWICK_REQUIRE_POP3();
        ASSERT_EQ("", m_servers.ClearMaildir(kUser));
        ASSERT_EQ("", m_servers.FillMaildir(kUser, kMessages, kSeed));
    }

    void TearDown() override { (void)m_servers.ClearMaildir(kUser); }

    bool ServerOffersPipelining() {
        CPlainPopClient client;
        EXPECT_EQ("", client.Login(m_servers.Pop3Port(), kUser, m_servers.Password(kUser)));
        const auto capabilities = client.Lines("CAPA");
        client.Quit();
        return std::find(capabilities.begin(), capabilities.end(), "PIPELINING") != capabilities.end();
    }

    // The visible records of one scan, every field, with this From filter.
    std::vector<HeaderFieldsTuple> Scan(bool bPipelined, const std::string& strFilterFrom) {
        CSessionRig rig;
        CPopSession& session = rig.Session();
        session.Configure(kUser, m_servers.Password(kUser), CTestServers::kHost,
                          static_cast<std::uint16_t>(m_servers.Pop3Port()), 1, "me@example.test",
                          "Me", CTestServers::kHost, 0, "localhost", &rig.Agent(), "",
                          strFilterFrom, "", 0);
        session.m_bCheckingEnabled = 0;  // a refused login is reported, not retried
        session.SetPipelining(bPipelined);
        EXPECT_EQ(0, rig.CheckWithScan()) << rig.Agent().ErrorText();
        EXPECT_EQ("", rig.Agent().ErrorText());
        std::vector<HeaderFieldsTuple> fields;
        for (const CMsgHeader& header : *session.GetVisibleHeaders())
            fields.push_back(HeaderFields(header));
        return fields;
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
};

TEST_F(PipelinedScanIntegrationTest, BothWaysGiveTheSameRecordsAndFilterResults) {
    ASSERT_TRUE(ServerOffersPipelining());
    const auto oneAtATime = Scan(false, "");
    ASSERT_EQ(static_cast<std::size_t>(kMessages), oneAtATime.size());
    const auto pipelined = Scan(true, "");
    ASSERT_EQ(oneAtATime.size(), pipelined.size());
    for (std::size_t i = 0; i < pipelined.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(oneAtATime[i], pipelined[i]);
    }
    // The generated senders share this text often but not always.
    const std::string strFilterFrom = "Smith";
    const auto filteredOneAtATime = Scan(false, strFilterFrom);
    ASSERT_GT(filteredOneAtATime.size(), 0u);
    ASSERT_LT(filteredOneAtATime.size(), oneAtATime.size());
    EXPECT_EQ(filteredOneAtATime, Scan(true, strFilterFrom));
}

}  // namespace
}  // namespace pelwick::test
