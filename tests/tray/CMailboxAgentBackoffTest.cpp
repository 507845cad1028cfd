#include <limits>

#include "AgentFixture.h"
#include "config/CProfileLayout.h"

namespace pelwick::test {
namespace {

using L = CProfileLayout;
using std::chrono::milliseconds;

// Mailbox 1's server up to a good login.
CScriptedServer& LoggedIn(CScriptedServer& server) {
    return server.Accept(CFakePlatform::HostOf(1), CFakePlatform::kPort)
        .Send("+OK ready\r\n")
        .Expect("USER user\r\n")
        .Send("+OK\r\n")
        .Expect("PASS pw\r\n")
        .Send("+OK logged in\r\n");
}

void StatRefused(CScriptedServer& server) {
    LoggedIn(server).Expect("STAT\r\n").Send("-ERR [SYS/TEMP] try later\r\n").Expect("QUIT\r\n");
}

class AgentBackoffTest : public AgentFixture {
protected:
    // The first check finds the mailbox empty; the poll timer runs.
    void StartPolling() {
        m_platform.ScriptCheck(1, 0, true);
        Start();
        FinishChecks();
    }
    // The armed poll fires and its check ends: the wait armed for the next one.
    milliseconds NextPollAfterTick() {
        Advance(PollDue() - m_platform.m_ui.Now());
        FinishChecks();
        return PollDue() - m_platform.m_ui.Now();
    }
    // The latest armed timer, which a poll interval always is; -1 ms for none.
    milliseconds PollDue() {
        const auto due = m_platform.m_ui.ArmedDueTimes();
        return due.empty() ? milliseconds(-1) : due.back();
    }
    int Connections() { return m_platform.Server(1).Connections(); }
};

TEST_F(AgentBackoffTest, FailedChecksInARowDoubleTheWaitUpToEightfoldAndAGoodOneEndsIt) {
    struct {
        bool bFails;
        int nFactor;  // of the interval, for the wait after this check
    } const checks[] = {{true, 2}, {true, 4}, {true, 8}, {true, 8}, {true, 8},
                        {false, 1}, {false, 1}, {true, 2}, {false, 1}};
    StartPolling();
    for (const auto& check : checks) {
        SCOPED_TRACE(Connections());
        // The good checks find the count unchanged and do not scan, so the
        // error a failed check left still shows: it must not count again.
        if (check.bFails) {
            StatRefused(m_platform.Server(1));
        } else {
            m_platform.ScriptCheck(1, 0, false);
        }
        EXPECT_EQ(NextPollAfterTick(), kDefaultPoll * check.nFactor);
    }
    EXPECT_EQ(Connections(), 10);
}

struct CCheckCase {
    const char* pszName;
    void (*script)(CScriptedServer&);
    int nFactor;
};

class AgentCheckOutcomeTest : public AgentBackoffTest,
                              public ::testing::WithParamInterface<CCheckCase> {};

TEST_P(AgentCheckOutcomeTest, TheWaitAfterACheckThatLoggedInDependsOnWhetherItMetAnError) {
    StartPolling();
    GetParam().script(m_platform.Server(1));
    EXPECT_EQ(NextPollAfterTick(), kDefaultPoll * GetParam().nFactor);
}

const CCheckCase kCheckCases[] = {
    {"StatRefused", StatRefused, 2},
    {"StatReplyLost",
     [](CScriptedServer& s) { LoggedIn(s).Expect("STAT\r\n").FailReceive().Expect("QUIT\r\n"); },
     2},
    {"ScanBroken",
     [](CScriptedServer& s) {
         LoggedIn(s).Expect("STAT\r\n").Send("+OK 2 2000\r\n");
         s.Expect("CAPA\r\n").Send("-ERR no\r\n").Expect("LIST\r\n").Send("-ERR no\r\n");
         s.Expect("UIDL\r\n").Send("-ERR no\r\n").Expect("TOP 1 0\r\n").FailReceive();
     },
     2},
    {"LoginRefusedOnceThenAccepted",
     [](CScriptedServer& s) {
         s.Accept(CFakePlatform::HostOf(1), CFakePlatform::kPort)
             .Send("+OK ready\r\n")
             .Expect("USER user\r\n")
             .Send("+OK\r\n")
             .Expect("PASS pw\r\n")
             .Send("-ERR [AUTH] not now\r\n")
             .Expect("QUIT\r\n");
         LoggedIn(s).Expect("STAT\r\n").Send("+OK 0 0\r\n").Expect("QUIT\r\n");
     },
     2},
    // CAPA, LIST and UIDL are optional: refusing them is no error.
    {"ScanOfAServerWithoutOptionalCommands",
     [](CScriptedServer& s) {
         LoggedIn(s).Expect("STAT\r\n").Send("+OK 1 1000\r\n");
         s.Expect("CAPA\r\n").Send("-ERR no\r\n").Expect("LIST\r\n").Send("-ERR no\r\n");
         s.Expect("UIDL\r\n").Send("-ERR no\r\n").Expect("TOP 1 0\r\n");
         s.Send("+OK\r\nFrom: a@mail.test\r\n\r\n.\r\n").Expect("QUIT\r\n");
     },
     1},
};

INSTANTIATE_TEST_SUITE_P(Checks, AgentCheckOutcomeTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(AgentBackoffTest, SettingsAppliedAgainStartFromTheMailboxsOwnInterval) {
    StartPolling();
    for (int i = 0; i < 3; ++i) {
        StatRefused(m_platform.Server(1));
        NextPollAfterTick();
    }
    ASSERT_EQ(PollDue() - m_platform.m_ui.Now(), 8 * kDefaultPoll);

    // Mailbox Settings closed with OK; the check it starts fails once more.
    StatRefused(m_platform.Server(1));
    Agent().StartMailbox(1, false, true);
    FinishChecks();
    EXPECT_EQ(PollDue() - m_platform.m_ui.Now(), 2 * kDefaultPoll);
}

TEST_F(AgentBackoffTest, AFailedLoginsErrorIsNotCountedAgainstTheCheckFromTheMenuAfterIt) {
    m_platform.ScriptRefusedConnect(1);
    Start();
    FinishChecks();
    ASSERT_TRUE(Agent().IsPollingSuspended());

    m_platform.ScriptCheck(1, 0, true);
    Agent().Session().StartCheck();  // Check Mail One Time
    FinishChecks();
    EXPECT_EQ(PollDue() - m_platform.m_ui.Now(), kDefaultPoll);
}

TEST_F(AgentBackoffTest, TheLongestIntervalBacksOffNoFurtherThanTheTimerCanCount) {
    m_platform.m_store.Seed("1", L::kPollMinutes, std::to_string(CMailboxAgent::kMaxPollMinutes));
    StartPolling();
    StatRefused(m_platform.Server(1));
    EXPECT_EQ(NextPollAfterTick(), milliseconds(std::numeric_limits<int>::max()));
}

}  // namespace
}  // namespace pelwick::test
