#include "AgentFixture.h"
#include "config/CProfileLayout.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using L = CProfileLayout;
using std::chrono::milliseconds;

class AgentPollTest : public AgentFixture {
protected:
    int Connections() { return m_platform.Server(1).Connections(); }
    std::vector<milliseconds> ArmedDueTimes() { return m_platform.m_ui.ArmedDueTimes(); }
    // The checks ended and a busy animation that still ran has ended too.
    void Settle() {
        FinishChecks();
        Advance(milliseconds(1000));
    }
};

TEST_F(AgentPollTest, AFailedLoginLeavesPollingSuspendedUntilACheckFromTheMenuLogsIn) {
    m_platform.ScriptRefusedConnect(1);
    Start();
    FinishChecks();
    EXPECT_TRUE(Agent().IsPollingSuspended());
    EXPECT_EQ(Icon()->nPicture, 147);
    EXPECT_EQ(Icon()->strTip, "Socket Connect Failed");

    // The tick armed at the start starts nothing (no script: a check would
    // be a fault) and leaves the timer off.
    Advance(kDefaultPoll);
    EXPECT_THAT(ArmedDueTimes(), IsEmpty());
    Advance(10 * kDefaultPoll);

    m_platform.ScriptCheck(1, 1, true);
    Agent().Session().StartCheck();  // Check Mail One Time
    FinishChecks();
    EXPECT_FALSE(Agent().IsPollingSuspended());
    EXPECT_THAT(ArmedDueTimes(), ElementsAre(m_platform.m_ui.Now() + kDefaultPoll));
    EXPECT_EQ(Icon()->nPicture, 131);
}

TEST_F(AgentPollTest, AWorkersRestartArmsTheTimerOnlyWhenItArrivesOnTheUiThread) {
    m_platform.ScriptCheck(1, 0, true);
    Start();
    Settle();
    const milliseconds firstDue = kDefaultPoll;
    ASSERT_THAT(ArmedDueTimes(), ElementsAre(firstDue));

    Advance(milliseconds(100000));
    m_platform.ScriptCheck(1, 0, false);
    Agent().Session().StartCheck();
    Agent().Session().WaitForChecks();
    EXPECT_THAT(ArmedDueTimes(), ElementsAre(firstDue));  // the worker touched no timer
    m_platform.m_ui.RunPending();
    EXPECT_THAT(ArmedDueTimes(), ElementsAre(m_platform.m_ui.Now() + kDefaultPoll));
}

TEST_F(AgentPollTest, WithoutAutoCheckEachCheckThatLogsInKeepsThePolling) {
    m_platform.m_store.Seed("1", L::kAutoCheckFlag, "0");
    m_platform.ScriptCheck(1, 0, true);
    Start();
    FinishChecks();
    for (int nCheck = 2; nCheck <= 4; ++nCheck) {
        m_platform.ScriptCheck(1, 0, false);
        Advance(kDefaultPoll);
        FinishChecks();
        EXPECT_EQ(Connections(), nCheck);
    }
}

TEST_F(AgentPollTest, OnlyAutoCheckMakesTheTickReArmItself) {
    // The second round restarts the mailbox with its new settings.
    bool bIconPresent = false;
    for (const char* pszAutoCheck : {"0", "1"}) {
        SCOPED_TRACE(pszAutoCheck);
        CFakePlatform& p = m_platform;
        p.m_store.Seed("1", L::kAutoCheckFlag, pszAutoCheck);
        p.ScriptCheck(1, 0, true);
        Agent().StartMailbox(1, false, bIconPresent);
        bIconPresent = true;
        Settle();
        // This check's login fails, so its worker re-arms nothing.
        p.ScriptRefusedConnect(1);
        const milliseconds tick = ArmedDueTimes().at(0);
        Advance(tick - p.m_ui.Now());
        Settle();

        if (*pszAutoCheck == '1') {
            EXPECT_THAT(ArmedDueTimes(), ElementsAre(tick + kDefaultPoll));
        } else {
            EXPECT_THAT(ArmedDueTimes(), IsEmpty());
        }
        EXPECT_TRUE(Agent().IsPollingSuspended());
        Advance(10 * kDefaultPoll);  // so no further check starts
        EXPECT_THAT(ArmedDueTimes(), IsEmpty());
    }
}

TEST_F(AgentPollTest, ChecksWhileCheckingIsDisabledDoNotRestartThePolling) {
    m_platform.ScriptCheck(1, 0, true);
    Start();
    FinishChecks();
    // Stop Checking Mail.
    Agent().Session().m_bCheckingEnabled = 0;
    Agent().SuspendPolling();
    Advance(kDefaultPoll);
    EXPECT_EQ(Connections(), 1);

    m_platform.ScriptCheck(1, 0, false);
    Agent().Session().StartCheck();  // Check Mail One Time
    FinishChecks();
    EXPECT_TRUE(Agent().IsPollingSuspended());
    Advance(10 * kDefaultPoll);
    EXPECT_EQ(Connections(), 2);

    // Resume Checking Mail.
    Agent().Session().m_bCheckingEnabled = 1;
    m_platform.ScriptCheck(1, 0, false);
    Agent().Session().StartCheck();
    FinishChecks();
    EXPECT_FALSE(Agent().IsPollingSuspended());
    m_platform.ScriptCheck(1, 0, false);
    Advance(kDefaultPoll);
    FinishChecks();
    EXPECT_EQ(Connections(), 4);
}

}  // namespace
}  // namespace pelwick::test
