/*
 * Checks how polling recovers after the machine wakes. PollSoon moves the pending poll of a
 * polling mailbox to the settle delay from now, and a mailbox in another state keeps its timers as
 * they are. A tick that finds too much wall time gone also waits the settle delay before it
 * checks. The tests move the timer clock with Advance and the wall clock with Sleep, then compare
 * due times and connection counts.
 */
#include "AgentFixture.h"

namespace pelwick::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr milliseconds kSettle{CMailboxAgent::kSettleDelayMs};

class AgentResumeTest : public AgentFixture {
protected:
    // The first check finds the mailbox empty; the poll timer runs.
    void StartPolling() {
        m_platform.ScriptCheck(1, 0, true);
        Start();
        FinishChecks();
    }
    milliseconds Now() { return m_platform.m_ui.Now(); }
    std::vector<milliseconds> ArmedDueTimes() { return m_platform.m_ui.ArmedDueTimes(); }
    int Connections() { return m_platform.Server(1).Connections(); }
    CGatedSocketFactory& Gate() { return m_platform.m_sockets; }
};

TEST_F(AgentResumeTest, AWakeChecksAPollingMailboxAfterTheSettleDelayAndPollingGoesOn) {
    StartPolling();
    Advance(3min);
    // With false the count is unchanged from the first check, so no scan is scripted.
    m_platform.ScriptCheck(1, 0, false);
    Agent().PollSoon();
    // A single due time shows that the poll armed by the first check was replaced, not joined by a
    // second timer.
    EXPECT_THAT(ArmedDueTimes(), ElementsAre(Now() + kSettle));

    Advance(kSettle - 1ms);
    EXPECT_EQ(Connections(), 1);
    Advance(1ms);
    FinishChecks();
    EXPECT_EQ(Connections(), 2);
    EXPECT_THAT(ArmedDueTimes(), ElementsAre(Now() + kDefaultPoll));
}

TEST_F(AgentResumeTest, ABurstOfChangesMakesOneCheckSettledAfterTheLast) {
    StartPolling();
    m_platform.ScriptCheck(1, 0, false);  // one check only: a second is a fault
    for (int i = 0; i < 3; ++i) {
        Agent().PollSoon();
        Advance(2s);
    }
    EXPECT_EQ(Connections(), 1);
    // The calls come at 0, 2 and 4 s and the loop ends at 6 s, so the check due at 4 s + kSettle
    // is kSettle - 2 s away. The settle delay must be longer than 2 s, or the check would already
    // start within the loop.
    Advance(kSettle - 2s);
    FinishChecks();
    EXPECT_EQ(Connections(), 2);
}

enum class State { NotStarted, Stopped, AfterFailedLogin, Checking };

std::string StateName(const ::testing::TestParamInfo<State>& info) {
    // Indexed by the enum's value, so the names must keep the order of State, and a new state
    // needs its name here.
    static const char* const kNames[] = {"NotStarted", "Stopped", "AfterFailedLogin", "Checking"};
    return kNames[static_cast<int>(info.param)];
}

class AgentResumeIgnoredTest : public AgentResumeTest,
                               public ::testing::WithParamInterface<State> {
protected:
    void Enter(State state) {
        switch (state) {
            case State::NotStarted:
                break;
            case State::Stopped:  // Stop Checking Mail
                StartPolling();
                Agent().Session().m_bCheckingEnabled = 0;
                Agent().SuspendPolling();
                break;
            case State::AfterFailedLogin:
                m_platform.ScriptRefusedConnect(1);
                Start();
                FinishChecks();
                break;
            case State::Checking:  // Check Mail One Time, held at its connect
                StartPolling();
                m_platform.ScriptCheck(1, 0, false);
                Gate().HoldBefore(CGatedSocketFactory::kConnect);
                Agent().Session().StartCheck();
                // Makes sure that the check is really under way before the test calls PollSoon.
                ASSERT_TRUE(Gate().WaitUntilHeld());
                break;
        }
    }
};

TEST_P(AgentResumeIgnoredTest, AWakeLeavesAMailboxThatIsNotPollingAsItIs) {
    Enter(GetParam());
    const int nConnections = Connections();
    // Compared rather than expected to be empty: after a failed login the timer armed at the start
    // is still there, though its tick will start no check.
    const auto armed = ArmedDueTimes();
    Agent().PollSoon();
    EXPECT_EQ(ArmedDueTimes(), armed);
    // Goes past the moment at which a wrongly armed poll would have connected.
    Advance(kSettle + 1s);
    EXPECT_EQ(Connections(), nConnections);

    if (GetParam() == State::Checking) {
        // The running check re-arms the polling with the interval as usual
        // (beside it, its busy animation may still run).
        Gate().Release();
        FinishChecks();
        EXPECT_THAT(ArmedDueTimes(), Contains(Now() + kDefaultPoll));
    }
}

INSTANTIATE_TEST_SUITE_P(States, AgentResumeIgnoredTest,
                         ::testing::Values(State::NotStarted, State::Stopped,
                                           State::AfterFailedLogin, State::Checking),
                         StateName);

TEST_F(AgentResumeTest, ATickThatTheMachineSleptThroughWaitsTheSettleDelayBeforeItsCheck) {
    // The slack itself still counts as an ordinary tick; one millisecond more makes the check
    // wait.
    struct {
        milliseconds slept;
        bool bSettles;
    } const ticks[] = {
        {0ms, false},
        {milliseconds(CMailboxAgent::kSleepSlackMs), false},
        {milliseconds(CMailboxAgent::kSleepSlackMs) + 1ms, true},
        {2h, true},
    };
    StartPolling();
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.slept.count());
        const int nConnections = Connections();
        m_platform.ScriptCheck(1, 0, false);
        // Moves the wall clock alone, so that at the tick it is ahead of the timer by this much.
        m_platform.m_wallClock.Sleep(tick.slept);
        Advance(ArmedDueTimes().at(0) - Now());
        if (tick.bSettles) {
            EXPECT_EQ(Connections(), nConnections);
            EXPECT_THAT(ArmedDueTimes(), ElementsAre(Now() + kSettle));
            Advance(kSettle);
        }
        FinishChecks();
        EXPECT_EQ(Connections(), nConnections + 1);
        // Both ways end with the plain interval armed, so each row starts from the same state.
        EXPECT_THAT(ArmedDueTimes(), ElementsAre(Now() + kDefaultPoll));
    }
}

}  // namespace
}  // namespace pelwick::test
