// The POP3 session on real sockets: against Dovecot for the paths that work,
// and against ports of the test's own for a server that is down or hung.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "integration/CPlainPopClient.h"
#include "integration/CSessionRig.h"
#include "integration/CSilentServer.h"
#include "integration/LoopbackPort.h"
#include "integration/MessageText.h"
#include "integration/TestServers.h"

namespace pelwick::test {
namespace {

constexpr const char* kUser = "alice";

bool AnyErrorReported(const CRecordingAgent& agent) {
    const auto calls = agent.Calls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& strCall) { return strCall.rfind("SetErrorText(", 0) == 0; });
}

std::vector<std::string> UidsOf(const CPopSession& session) {
    std::vector<std::string> vecUids;
    for (const CMsgHeader& header : *session.GetVisibleHeaders()) vecUids.push_back(header.m_strUid);
    return vecUids;
}

class PopSessionIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        PELWICK_REQUIRE_POP3();
        ASSERT_EQ("", m_servers.ClearMaildir(kUser));
        m_rig.Configure(kUser, m_servers.Password(kUser), m_servers.Pop3Port());
    }

    void DropMessages(const std::vector<std::string>& vecSubjects) {
        for (const std::string& strSubject : vecSubjects)
            ASSERT_EQ("", m_servers.DropMessage(kUser, MessageText("Dana <dana@example.test>", strSubject,
                                                                   "Body of " + strSubject + "\n")));
    }

    // What the server itself lists, read without the engine.
    std::vector<std::string> ServerColumn(const std::string& strCommand) {
        CPlainPopClient client;
        EXPECT_EQ("", client.Login(m_servers.Pop3Port(), kUser, m_servers.Password(kUser)));
        const auto vecValues = client.Column(strCommand);
        client.Quit();
        return vecValues;
    }

    // Each message's From value as its From line carries it; a header folded
    // right after the name carries none on that line.
    std::vector<std::string> ServerFromValues(int nCount) {
        CPlainPopClient client;
        EXPECT_EQ("", client.Login(m_servers.Pop3Port(), kUser, m_servers.Password(kUser)));
        std::vector<std::string> vecFrom;
        for (int i = 1; i <= nCount; ++i) {
            std::string strFrom;
            for (const std::string& strLine : client.Lines("TOP " + std::to_string(i) + " 0")) {
                if (strLine.empty()) break;
                if (strLine == "From:") strFrom.clear();
                if (strLine.rfind("From: ", 0) == 0) strFrom = strLine.substr(6);
            }
            vecFrom.push_back(strFrom);
        }
        client.Quit();
        return vecFrom;
    }

    const CTestServers m_servers = CTestServers::FromEnvironment();
    CSessionRig m_rig;
};

TEST_F(PopSessionIntegrationTest, CheckCountsWhatTheMaildirHolds) {
    for (const std::vector<std::string>& vecSubjects :
         {std::vector<std::string>{}, std::vector<std::string>{"one", "two", "three"}}) {
        SCOPED_TRACE(vecSubjects.size());
        ASSERT_EQ("", m_servers.ClearMaildir(kUser));
        DropMessages(vecSubjects);
        EXPECT_EQ(0, m_rig.CheckWithScan());
        EXPECT_EQ(static_cast<int>(vecSubjects.size()), m_rig.Session().GetMessageCount());
        EXPECT_EQ(vecSubjects.size(), m_rig.Session().GetVisibleHeaders()->size());
        EXPECT_FALSE(AnyErrorReported(m_rig.Agent())) << m_rig.Agent().ErrorText();
    }
}

TEST_F(PopSessionIntegrationTest, WrongPasswordReportsTheServersRefusalOnce) {
    const std::string strWrong = "not-" + m_servers.Password(kUser);
    m_rig.Configure(kUser, strWrong, m_servers.Pop3Port());

    EXPECT_EQ(4, m_rig.Session().CheckThreadProc());
    const std::string strError = m_rig.Agent().ErrorText();
    EXPECT_EQ(0u, strError.rfind("-ERR", 0)) << strError;
    EXPECT_EQ(std::string::npos, strError.find(strWrong));
    // Checking is off: no second attempt after a pause.
    EXPECT_EQ(1, m_rig.Agent().Count("SetErrorText(" + strError + ")"));
    EXPECT_EQ(0, m_rig.Agent().Count("SetErrorText(Socket Error - trying again in 3 sec)"));
}

// Many messages of every shape, as a real mailbox has them: the scan must
// agree with the server message for message.
TEST_F(PopSessionIntegrationTest, HeaderScanAgreesWithTheServersListing) {
    constexpr int kCount = 20;
    ASSERT_EQ("", m_servers.FillMaildir(kUser, kCount, 11));

    EXPECT_EQ(0, m_rig.CheckWithScan()) << m_rig.Agent().ErrorText();
    const auto vecSizes = ServerColumn("LIST");
    const auto vecUids = ServerColumn("UIDL");
    const auto vecFrom = ServerFromValues(kCount);
    const auto pHeaders = m_rig.Session().GetVisibleHeaders();
    ASSERT_EQ(static_cast<std::size_t>(kCount), pHeaders->size());
    ASSERT_EQ(static_cast<std::size_t>(kCount), vecSizes.size());
    ASSERT_EQ(static_cast<std::size_t>(kCount), vecUids.size());
    ASSERT_TRUE(std::any_of(vecFrom.begin(), vecFrom.end(), [](const auto& strFrom) { return !strFrom.empty(); }));
    for (std::size_t i = 0; i < pHeaders->size(); ++i) {
        SCOPED_TRACE(i);
        const CMsgHeader& header = (*pHeaders)[i];
        EXPECT_EQ(static_cast<int>(i), header.m_nIndex);
        // Empty only where the server's From line is the name alone (folded).
        EXPECT_EQ(vecFrom[i], header.m_strFrom);
        EXPECT_GT(header.m_nSize, 0);
        EXPECT_EQ(vecSizes[i], std::to_string(header.m_nSize));
        EXPECT_FALSE(header.m_strUid.empty());
        EXPECT_EQ(vecUids[i], header.m_strUid);
    }
    EXPECT_FALSE(AnyErrorReported(m_rig.Agent())) << m_rig.Agent().ErrorText();
}

// The server stuffs the dot lines; the text must come back as it was filed.
TEST_F(PopSessionIntegrationTest, RetrievalGivesTheWholeMessageAtItsRow) {
    DropMessages({"first"});
    const std::string strSender = "Erin Example <erin@example.test>";
    const std::string strBody = "Top line\n.\n.hidden\n..two dots\nlast line\n";
    ASSERT_EQ("", m_servers.DropMessage(kUser, MessageText(strSender, "second", strBody)));
    DropMessages({"third"});
    ASSERT_EQ(0, m_rig.CheckWithScan());

    CMailMessage message;
    ASSERT_EQ(1, m_rig.Session().RetrieveMessage(1, &message)) << m_rig.Agent().ErrorText();
    const std::string& strText = message.m_strText;
    ASSERT_GE(strText.size(), 2u);
    EXPECT_EQ("\r\n", strText.substr(strText.size() - 2));
    const std::string strHeader = strText.substr(0, strText.find("\r\n\r\n") + 2);
    EXPECT_NE(std::string::npos, strHeader.find("From: " + strSender + "\r\n")) << strHeader;
    EXPECT_NE(std::string::npos, strHeader.find("Subject: second\r\n")) << strHeader;
    EXPECT_NE(std::string::npos,
              strText.find("\r\n\r\nTop line\r\n.\r\n.hidden\r\n..two dots\r\nlast line\r\n"))
        << strText;
    // The server counts sizes with CR LF line ends, as the text now has them.
    EXPECT_EQ(static_cast<std::size_t>((*m_rig.Session().GetVisibleHeaders())[1].m_nSize), strText.size());
}

TEST_F(PopSessionIntegrationTest, DeletionRemovesExactlyThatMessage) {
    DropMessages({"keep-1", "delete-me", "keep-2"});
    ASSERT_EQ(0, m_rig.CheckWithScan());
    const auto vecBefore = UidsOf(m_rig.Session());
    ASSERT_EQ(3u, vecBefore.size());

    ASSERT_EQ(1, m_rig.Session().DeleteMessage(1)) << m_rig.Agent().ErrorText();
    m_rig.Session().WaitForChecks();  // the check the deletion started

    const std::vector<std::string> vecExpected{vecBefore[0], vecBefore[2]};
    EXPECT_EQ(vecExpected, ServerColumn("UIDL"));
    ASSERT_EQ(0, m_rig.CheckWithScan());
    EXPECT_EQ(2, m_rig.Session().GetMessageCount());
    EXPECT_EQ(vecExpected, UidsOf(m_rig.Session()));
}

// No server needed: the ports are the test's own.
TEST(PopSessionFailureTest, ClosedPortIsAFailedConnect) {
    const int nPort = ClosedLoopbackPort();
    ASSERT_NE(0, nPort);
    CSessionRig rig(CSessionRig::kShortTimeout);
    rig.Configure(kUser, "secret", nPort);

    EXPECT_EQ(4, rig.Session().CheckThreadProc());
    EXPECT_EQ("Socket Connect Failed", rig.Agent().ErrorText());
}

TEST(PopSessionFailureTest, ServerThatNeverGreetsTimesOut) {
    CSilentServer server;
    ASSERT_NE(0, server.Port());
    CSessionRig rig(CSessionRig::kShortTimeout);
    rig.Configure(kUser, "secret", server.Port());

    EXPECT_EQ(4, rig.Session().CheckThreadProc());
    EXPECT_TRUE(server.Accepted());
    EXPECT_EQ("Logon Error - first line from host was null", rig.Agent().ErrorText());
    EXPECT_EQ(1, rig.Agent().Count("SetErrorText(Error during read from host - Receive -1)"));
}

// A program that closes while its mailboxes wait on a server that never
// answers: the check that has the host and the one queued behind it both end
// at once, and the queued one never connects.
TEST(PopSessionFailureTest, AbortEndsTheRunningCheckAndTheOneQueuedForTheHost) {
    constexpr int kAcceptPolls = 200;
    constexpr auto kAcceptPollInterval = std::chrono::milliseconds(25);
    CSilentServer server;
    ASSERT_NE(0, server.Port());
    CHostLockMap hostLocks;
    // A time-out that, were the abort to fail, would be waited out twice.
    CSessionRig first(CSessionRig::kServerTimeout, hostLocks);
    CSessionRig second(CSessionRig::kServerTimeout, hostLocks);
    first.Configure(kUser, "secret", server.Port());
    second.Configure(kUser, "secret", server.Port());
    first.Session().StartCheck();
    second.Session().StartCheck();
    for (int i = 0; i < kAcceptPolls && !server.Accepted(); ++i)
        std::this_thread::sleep_for(kAcceptPollInterval);
    ASSERT_TRUE(server.Accepted());

    first.Session().AbortNetwork();
    second.Session().AbortNetwork();
    first.Session().WaitForChecks();
    second.Session().WaitForChecks();
    // Either may have had the host first; the one that had it fails on
    // whatever call the abort met.
    using ::testing::AllOf;
    using ::testing::Ne;
    EXPECT_THAT((std::vector<std::string>{first.Agent().ErrorText(), second.Agent().ErrorText()}),
                ::testing::UnorderedElementsAre(AllOf(Ne(""), Ne("Socket Connect Failed")),
                                                "Socket Connect Failed"));
}

}  // namespace
}  // namespace pelwick::test
