#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/qt/CQtUiThread.h"

namespace pelwick::test {
namespace {

// Upper bound on waiting for the event loop; reaching it fails the test.
constexpr int kPatienceMs = 5000;
// How long "nothing more happens" is watched for.
constexpr int kQuietMs = 150;

// Runs the event loop until bDone says so or patience runs out.
bool SpinUntil(const std::function<bool()>& bDone) {
    QElapsedTimer clock;
    clock.start();
    while (!bDone()) {
        if (clock.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void SpinFor(int nMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < nMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtUiThreadTest, CallsPostedFromWorkersRunOnTheUiThreadInOrder) {
    CQtUiThread ui;
    EXPECT_TRUE(ui.IsUiThread());
    std::vector<int> ran;  // touched on the UI thread only
    std::atomic<bool> bWorkerSawUi{true};
    bool bAllOnUi = true;
    std::thread worker([&] {
        bWorkerSawUi = ui.IsUiThread();
        for (int i = 0; i < 3; ++i)
            ui.Post([&, i] {
                bAllOnUi = bAllOnUi && ui.IsUiThread() && QThread::currentThread() == qApp->thread();
                ran.push_back(i);
            });
    });
    // Joined only after the calls ran: the hand-over itself must order the
    // worker's writes before the calls, which the thread checker verifies.
    const bool bAllRan = SpinUntil([&] { return ran.size() == 3; });
    worker.join();
    ASSERT_TRUE(bAllRan);
    EXPECT_FALSE(bWorkerSawUi);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(bAllOnUi);
}

TEST(QtUiThreadTest, APostFromTheUiThreadNeverRunsInline) {
    CQtUiThread ui;
    bool bRan = false;
    ui.Post([&] { bRan = true; });
    EXPECT_FALSE(bRan);
    EXPECT_TRUE(SpinUntil([&] { return bRan; }));
}

TEST(QtUiThreadTest, CallsStillQueuedWhenItDiesAreDropped) {
    bool bRan = false;
    {
        CQtUiThread ui;
        ui.Post([&] { bRan = true; });
    }
    SpinFor(kQuietMs);
    EXPECT_FALSE(bRan);
}

TEST(QtUiThreadTest, ATimerFiresOnceAndIsThenInactive) {
    CQtUiThread ui;
    auto pTimer = ui.MakeTimer();
    EXPECT_FALSE(pTimer->IsActive());
    int nFired = 0;
    pTimer->Start(10, [&] { ++nFired; });
    EXPECT_TRUE(pTimer->IsActive());
    ASSERT_TRUE(SpinUntil([&] { return nFired > 0; }));
    SpinFor(kQuietMs);
    EXPECT_EQ(nFired, 1);
    EXPECT_FALSE(pTimer->IsActive());
}

TEST(QtUiThreadTest, StartReplacesAnArmedTimerAndStopDisarmsIt) {
    CQtUiThread ui;
    auto pTimer = ui.MakeTimer();
    int nFirst = 0, nSecond = 0;
    pTimer->Start(10, [&] { ++nFirst; });
    pTimer->Start(20, [&] { ++nSecond; });
    ASSERT_TRUE(SpinUntil([&] { return nSecond > 0; }));
    SpinFor(kQuietMs);
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nSecond, 1);

    pTimer->Start(10, [&] { ++nFirst; });
    pTimer->Stop();
    EXPECT_FALSE(pTimer->IsActive());
    SpinFor(kQuietMs);
    EXPECT_EQ(nFirst, 0);
}

TEST(QtUiThreadTest, ATimerMayReArmItselfWhenItFires) {
    // The poll timer is re-armed from inside its own handler.
    CQtUiThread ui;
    auto pTimer = ui.MakeTimer();
    int nFired = 0;
    std::function<void()> fnTick = [&] {
        if (++nFired < 3) pTimer->Start(5, fnTick);
    };
    pTimer->Start(5, fnTick);
    ASSERT_TRUE(SpinUntil([&] { return nFired == 3; }));
    SpinFor(kQuietMs);
    EXPECT_EQ(nFired, 3);
    EXPECT_FALSE(pTimer->IsActive());
}

}  // namespace
}  // namespace pelwick::test
