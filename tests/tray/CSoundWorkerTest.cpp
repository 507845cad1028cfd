/*
 * Checks that sound files are played one after another on a worker thread, while the outcome of
 * each is reported on the user-interface thread. The recording player notes its calls and can be
 * held in the middle of one, which makes the state of the queue predictable. A test therefore
 * waits for the worker first and then runs the pending user-interface work to see the reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/CManualUiThread.h"
#include "fakes/CRecordingSoundPlayer.h"
#include "tray/CSoundWorker.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

class SoundWorkerTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_THAT(m_ui.Violations(), IsEmpty()); }
    void Finish() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_worker.WaitUntilIdle(10s));
        m_ui.RunPending();
    }

    CManualUiThread m_ui;
    CRecordingSoundPlayer m_player{m_ui};
    std::ostringstream m_diagnostics;
    // Declared last and so destroyed first, while the player, the user-interface thread and the
    // stream it refers to still exist.
    CSoundWorker m_worker{m_player, m_ui, m_diagnostics};
};

TEST_F(SoundWorkerTest, PlaysInOrderOffTheUiThreadAndReportsOnIt) {
    EXPECT_TRUE(m_worker.Play("a.wav"));
    EXPECT_TRUE(m_worker.Play("b.wav"));
    ASSERT_TRUE(m_worker.WaitUntilIdle(10s));
    EXPECT_EQ(m_diagnostics.str(), "");  // reports wait for the user-interface thread
    m_ui.RunPending();
    EXPECT_THAT(m_player.Calls(), ElementsAre("play a.wav", "play b.wav"));
    EXPECT_EQ(m_diagnostics.str(), "Play successful\nPlay successful\n");
}

TEST_F(SoundWorkerTest, AFileThatCannotBePlayedGivesTheDefaultBeep) {
    m_player.SetUnplayable("gone.wav");
    m_worker.Play("gone.wav");
    Finish();
    EXPECT_THAT(m_player.Calls(), ElementsAre("play gone.wav", "beep Default"));
    EXPECT_EQ(m_diagnostics.str(), "Error in play\n");
}

TEST_F(SoundWorkerTest, TheQueueTakesNoRepeatOfAWaitingFileAndIsBounded) {
    m_player.Hold();
    ASSERT_TRUE(m_worker.Play("a.wav"));
    // Without this wait the first a.wav might still be in the queue, and the next Play() would be
    // refused as a repeat.
    ASSERT_TRUE(m_player.WaitForCalls(1));  // a plays, held
    EXPECT_TRUE(m_worker.Play("a.wav"));    // a waits behind itself: it is not waiting yet
    EXPECT_FALSE(m_worker.Play("a.wav"));
    EXPECT_TRUE(m_worker.Play("b.wav"));
    EXPECT_TRUE(m_worker.Play("c.wav"));
    EXPECT_FALSE(m_worker.Play("d.wav"));  // kMaxWaiting wait already
    // Must come before Finish(), which would otherwise wait in vain for a worker stuck in the held
    // call.
    m_player.Release();
    Finish();
    EXPECT_THAT(m_player.Calls(),
                ElementsAre("play a.wav", "play a.wav", "play b.wav", "play c.wav"));
}

TEST(SoundWorker, ReportsPostedBeforeItsDestructionAreDropped) {
    CManualUiThread ui;
    CRecordingSoundPlayer player{ui};
    std::ostringstream diagnostics;
    {
        CSoundWorker worker{player, ui, diagnostics};
        player.SetUnplayable("gone.wav");
        worker.Play("gone.wav");
        ASSERT_TRUE(worker.WaitUntilIdle(10s));
    }
    // The worker is gone by now, but its report is still queued; running it must not touch the
    // worker.
    ui.RunPending();
    // The default beep is missing here, so it belongs to the posted report and is not made on the
    // worker thread.
    EXPECT_THAT(player.Calls(), ElementsAre("play gone.wav"));
    EXPECT_EQ(diagnostics.str(), "");
}

}  // namespace
}  // namespace pelwick::test
