/*
 * Checks what the tray icon shows from the start of a check to its end: the count, the busy frames
 * and errors. A test scripts the server, may hold the worker before its connect through the gate,
 * and then moves the fake clock by hand, which fixes the order in which worker and UI act. Results
 * are read from the icon as it stands or, where the order matters, from the log of tray
 * operations.
 */
#include <algorithm>

#include "AgentFixture.h"

namespace pelwick::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using namespace std::chrono_literals;

// Both frames, 150 and 130, carry this tooltip; it tells a 130 frame from the 130 that stands for
// an empty mailbox.
constexpr char kBusy[] = "Busy transferring data - please wait";

class AgentIconTest : public AgentFixture {
protected:
    CGatedSocketFactory& Gate() { return m_platform.m_sockets; }
    // The operations after the icon was added.
    std::vector<std::string> OperationsAfterAdd() {
        const auto& all = TrayOperations();
        const auto it = std::find(all.begin(), all.end(), "Add 1 130 Pelwick");
        // Without that add the result is empty.
        return it == all.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(it + 1, all.end());
    }
};

struct CCountCase {
    int nCount;
    int nPicture;
    const char* pszTip;
};

class AgentCountTest : public AgentFixture, public ::testing::WithParamInterface<CCountCase> {};

TEST_P(AgentCountTest, TheIconAndTooltipShowTheCountOfTheCheck) {
    m_platform.ScriptCheck(1, GetParam().nCount, true);
    Start();
    FinishChecks();
    EXPECT_EQ(Icon()->nPicture, GetParam().nPicture);
    EXPECT_EQ(Icon()->strTip, GetParam().pszTip);
}

// The picture is 130 plus the count, but 12 messages give 140 and not 142, while the tooltip still
// states the full number.
INSTANTIATE_TEST_SUITE_P(Counts, AgentCountTest,
                         ::testing::Values(CCountCase{0, 130, "Home: 0 messages waiting"},
                                           CCountCase{1, 131, "Home: 1 messages waiting"},
                                           CCountCase{12, 140, "Home: 12 messages waiting"}));

TEST_F(AgentIconTest, WhileACheckRunsTheIconAlternatesAndTheEndShowsTheCount) {
    m_platform.ScriptCheck(1, 2, true);
    Gate().HoldBefore(CGatedSocketFactory::kConnect);
    Start();
    ASSERT_TRUE(Gate().WaitUntilHeld());
    m_platform.m_ui.RunPending();  // the animation starts
    Advance(200ms);
    Advance(200ms);
    Advance(200ms);
    Gate().Release();
    // This waits for the worker without moving the clock, so its tooltip falls between the third
    // and the fourth frame.
    Agent().Session().WaitForChecks();
    Advance(200ms);
    Advance(1000ms);

    EXPECT_THAT(OperationsAfterAdd(),
                ElementsAre(IconOp(150, kBusy), IconOp(130, kBusy), IconOp(150, kBusy),
                            TipOp("Home: 2 messages waiting"),  // the worker's, overwritten
                            IconOp(130, kBusy),                 // by the next frame
                            IconOp(132, kBusy), TipOp("Home: 2 messages waiting")));
}

TEST_F(AgentIconTest, ACheckEndingBeforeTheFirstFrameStillGetsOneFrame) {
    m_platform.ScriptCheck(1, 1, true);
    Gate().HoldBefore(CGatedSocketFactory::kConnect);
    Start();
    ASSERT_TRUE(Gate().WaitUntilHeld());
    // The animation is started here, but its first frame is due only when the clock moves, after
    // the check has ended.
    m_platform.m_ui.RunPending();
    Gate().Release();
    Agent().Session().WaitForChecks();
    Advance(1000ms);

    EXPECT_THAT(OperationsAfterAdd(),
                ElementsAre(TipOp("Home: 1 messages waiting"), IconOp(150, kBusy),
                            IconOp(131, kBusy), TipOp("Home: 1 messages waiting")));
}

TEST_F(AgentIconTest, ACheckThatHasEndedWhenTheAnimationWouldStartShowsNoFrame) {
    m_platform.ScriptCheck(1, 1, true);
    Start();
    FinishChecks();
    // Gives an animation started by mistake the time to show a frame; otherwise finding no picture
    // 150 would prove little.
    Advance(1000ms);

    EXPECT_THAT(OperationsAfterAdd(), Not(Contains(IconOp(150, kBusy))));
    EXPECT_EQ(Icon()->nPicture, 131);
    EXPECT_EQ(Icon()->strTip, "Home: 1 messages waiting");
}

TEST_F(AgentIconTest, AnErrorShowsGreyAtOnceYieldsToTheFramesAndReturnsAtTheEnd) {
    m_platform.Server(1)
        .Accept(CFakePlatform::HostOf(1), CFakePlatform::kPort)
        .Send("+OK ready\r\n")
        .Expect("USER user\r\n")
        .Send("+OK\r\n")
        .Expect("PASS pw\r\n")
        .Send("-ERR bad password\r\n")
        .Expect("QUIT\r\n")
        .RefuseConnect();
    Gate().HoldBefore(CGatedSocketFactory::kConnect, 2);  // the retry of the login
    Start();
    ASSERT_TRUE(Gate().WaitUntilHeld());

    m_platform.m_ui.RunPending();
    // No time has passed yet, so the error shows before the first frame, which takes its place 200
    // ms later.
    EXPECT_EQ(Icon()->nPicture, 147);
    EXPECT_EQ(Icon()->strTip, "Socket Error - trying again in 3 sec");
    Advance(200ms);
    EXPECT_EQ(Icon()->nPicture, 150);
    EXPECT_EQ(Icon()->strTip, kBusy);

    Gate().Release();
    Agent().Session().WaitForChecks();
    // The second connect is refused, so the final tooltip names that error and no longer the
    // refused login.
    Advance(1000ms);
    EXPECT_EQ(Icon()->nPicture, 147);
    EXPECT_EQ(Icon()->strTip, "Socket Connect Failed");
    EXPECT_TRUE(Agent().IsInError());
}

TEST_F(AgentIconTest, TheFirstCheckStartsBeforeTheIconAndItsAnimationTakesTheNewIcon) {
    m_platform.ScriptCheck(1, 1, true);
    Gate().HoldBefore(CGatedSocketFactory::kConnect);
    bool bCheckingAtAdd = false;
    // Runs inside the add: the worker can be held by then only if its check began earlier. The
    // flag also stays false if no icon is added.
    m_platform.m_tray.OnAdd([&] { bCheckingAtAdd = Gate().WaitUntilHeld(); });

    Start();
    EXPECT_TRUE(bCheckingAtAdd);
    Advance(200ms);
    EXPECT_EQ(Icon()->nPicture, 150);

    Gate().Release();
    Agent().Session().WaitForChecks();
    Advance(1000ms);
    EXPECT_EQ(Icon()->nPicture, 131);
}

}  // namespace
}  // namespace pelwick::test
