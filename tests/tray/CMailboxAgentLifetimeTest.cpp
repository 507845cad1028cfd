/*
 * Checks how an agent ends in the middle of a check, and when a click on its icon reaches the
 * handler. The first part holds the worker at its connect and lets it go from within the icon's
 * deletion. The click tests start from a finished check and take the lock either directly on the
 * mutex, as another process would, or through this process's own lock object.
 */
#include "AgentFixture.h"
#include "config/CProfileLayout.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

class AgentLifetimeTest : public AgentFixture {};

// Going, the agent does not wait for its server: the check it holds fails
// at once without a word on the wire, and nothing it posted reaches the tray.
TEST_F(AgentLifetimeTest, DestructionAbortsTheRunningCheckAndDropsWhatItPosted) {
    // With sounds configured, the silence expected at the end means that the agent dropped them.
    SeedSoundTable();
    m_platform.Server(1)
        .Accept(CFakePlatform::HostOf(1), CFakePlatform::kPort)
        .Send("+OK ready\r\n")
        .Expect("USER user\r\n");
    // Taken before the start, so that an equal remainder later shows that not one step of the
    // script was used.
    const std::string strWholeScript = m_platform.Server(1).Remaining();
    m_platform.m_sockets.HoldBefore(CGatedSocketFactory::kConnect);
    Start();
    ASSERT_TRUE(m_platform.m_sockets.WaitUntilHeld());
    m_platform.m_ui.RunPending();  // the animation runs
    // The check goes on only once the agent is being destroyed.
    m_platform.m_tray.OnDelete([this] { m_platform.m_sockets.Release(); });

    // The icon has to go before the agent waits for its worker: only the deletion opens the gate
    // in this test.
    m_pAgent.reset();
    EXPECT_EQ(m_platform.Server(1).Remaining(), strWholeScript);
    EXPECT_EQ(TrayOperations().back(), "Delete 1");

    const std::size_t nOperations = TrayOperations().size();
    m_platform.m_ui.RunPending();
    Advance(10 * kDefaultPoll);
    EXPECT_EQ(TrayOperations().size(), nOperations);
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 0);
    EXPECT_THAT(Sounds(), IsEmpty());
}

class AgentClickTest : public AgentFixture {
protected:
    AgentClickTest() {
        m_platform.ScriptCheck(1, 0, true);
        Start();
        FinishChecks();
        Agent().SetClickHandler([this](TrayClick click) { m_clicks.push_back(click); });
    }
    std::vector<TrayClick> m_clicks;
};

TEST_F(AgentClickTest, AClickReachesItsHandlerOnceNoOtherProcessHoldsTheLock) {
    m_platform.m_tray.Click(kIcon, TrayClick::Left);
    m_platform.m_tray.Click(kIcon, TrayClick::Right);
    EXPECT_THAT(m_clicks, ElementsAre(TrayClick::Left, TrayClick::Right));
    EXPECT_FALSE(m_platform.m_availMutex.IsHeld());
}

TEST_F(AgentClickTest, AnotherProcessStartingHoldsClicksOffForABoundedWait) {
    ASSERT_TRUE(m_platform.m_availMutex.Lock(0ms));  // the other process
    m_platform.m_tray.Click(kIcon, TrayClick::Left);
    EXPECT_THAT(m_clicks, IsEmpty());
    // The click waited this long for the lock and then gave up without calling the handler.
    EXPECT_EQ(m_platform.m_availMutex.Waits().back(), CAvailLock::kClickWait);
    m_platform.m_availMutex.Unlock();
}

TEST_F(AgentClickTest, ClicksDuringThisProcessesOwnStartAreHandled) {
    ASSERT_TRUE(m_avail.Take(0ms));
    // The click must add no wait to this number, since this process already has the lock.
    const std::size_t nWaits = m_platform.m_availMutex.Waits().size();
    m_platform.m_tray.Click(kIcon, TrayClick::Right);
    EXPECT_THAT(m_clicks, ElementsAre(TrayClick::Right));
    EXPECT_EQ(m_platform.m_availMutex.Waits().size(), nWaits);
    m_avail.Release();
}

}  // namespace
}  // namespace pelwick::test
