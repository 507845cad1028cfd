/*
 * Checks which sounds an agent makes as the mail count changes from one check to the next. A test
 * seeds the flags and the sound table in the fake store, scripts the counts, lets the checks run
 * and compares what the fake player recorded. Diagnostics are compared as well where a sound is
 * missing or fails.
 */
#include "AgentFixture.h"
#include "config/CProfileLayout.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using L = CProfileLayout;

const std::string kNew = std::string("play ") + AgentFixture::kNewMailFile;
const std::string kReminder = std::string("play ") + AgentFixture::kReminderFile;

class AgentAnnounceFixture : public AgentFixture {
protected:
    // The base class has already built the agent by now, so the table must be looked up when a
    // sound is due, not at construction.
    AgentAnnounceFixture() { SeedSoundTable(); }
};

struct CAnnounceCase {
    const char* pszName;
    bool bBeep;
    bool bRepeatChime;
    std::vector<int> counts;
    // Index of the check after which the reminders are silenced, -1 for never.
    int nSilenceAfter;
    std::vector<std::string> sounds;
};

class AgentAnnounceTest : public AgentAnnounceFixture,
                          public ::testing::WithParamInterface<CAnnounceCase> {};

TEST_P(AgentAnnounceTest, SoundsFollowTheCountAndTheChimeFlags) {
    const CAnnounceCase& c = GetParam();
    m_platform.m_store.Seed("1", L::kBeepFlag, c.bBeep ? "1" : "0");
    m_platform.m_store.Seed("1", L::kRepeatChime, c.bRepeatChime ? "1" : "0");

    RunChecks(c.counts, c.nSilenceAfter);

    EXPECT_EQ(Sounds(), c.sounds);
}

// In SilencedUntilTheCountChanges the first 2 is new mail, and silencing then mutes the second 2.
// The change to 3 sounds as new mail and lifts the silence, so the last 3 brings a reminder. A
// change to 0 makes no sound: 2, 0, 1 plays twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentAnnounceTest,
    ::testing::Values(
        CAnnounceCase{"NewMailOncePerCount", false, false, {2, 2, 2}, -1, {kNew}},
        CAnnounceCase{"EveryChangeIsNewMail", false, false, {2, 3, 1}, -1, {kNew, kNew, kNew}},
        CAnnounceCase{
            "RepeatChimeReminds", false, true, {2, 2, 2}, -1, {kNew, kReminder, kReminder}},
        CAnnounceCase{
            "SilencedUntilTheCountChanges", false, true, {2, 2, 3, 3}, 0, {kNew, kNew, kReminder}},
        CAnnounceCase{"NoMailNoSound", false, true, {0, 0}, -1, {}},
        CAnnounceCase{"AfterEmptyTheNextArrivalIsNew", false, false, {2, 0, 1}, -1, {kNew, kNew}},
        CAnnounceCase{"BeepOnce", true, false, {2, 2}, -1, {"beep Information"}},
        CAnnounceCase{"BeepReminds", true, true, {2, 2}, -1, {"beep Information", "beep Default"}}),
    [](const auto& info) { return std::string(info.param.pszName); });

class AgentEventSoundTest : public AgentAnnounceFixture {};

TEST_F(AgentEventSoundTest, TheTableIsReadAnewForEverySound) {
    m_platform.m_store.Seed("1", L::kRepeatChime, "1");
    RunChecks({1});
    m_platform.m_store.Seed(CSoundEvents::kSection, "MailReminder.current", "/home/me/bell.wav");
    // The same count again, so this check calls for the reminder, which must use the file seeded
    // just above.
    m_platform.ScriptCheck(1, 1, false);
    Advance(kDefaultPoll);
    FinishChecks();

    EXPECT_THAT(Sounds(), ElementsAre(kNew, "play /home/me/bell.wav"));
    EXPECT_EQ(m_platform.m_diagnostics.str(), "Play successful\nPlay successful\n");
}

class AgentHalfSoundTableTest : public AgentFixture {};

// With no NewMail entry there is not even a default beep, just a line in the diagnostics.
TEST_F(AgentHalfSoundTableTest, AnEventWithoutAFilePlaysNothing) {
    m_platform.m_store.Seed(CSoundEvents::kSection, "MailReminder.current", kReminderFile);
    RunChecks({1});
    EXPECT_THAT(Sounds(), IsEmpty());
    EXPECT_EQ(m_platform.m_diagnostics.str(), "Error opening registry key\n");
}

// Here the entry exists, so a play is tried, and its failure leads to the default beep.
TEST_F(AgentEventSoundTest, AFileThatCannotBePlayedGivesTheDefaultSound) {
    m_platform.m_store.Seed(CSoundEvents::kSection, "NewMail.current", "");
    RunChecks({1});
    EXPECT_THAT(Sounds(), ElementsAre("play ", "beep Default"));
    EXPECT_EQ(m_platform.m_diagnostics.str(), "Error in play\n");
}

TEST_F(AgentEventSoundTest, TheTrayGoesOnWhileASoundPlays) {
    m_platform.m_player.Hold();
    m_platform.ScriptCheck(1, 1, true);
    Start();
    FinishChecks();
    // Makes sure that the worker is inside the held play before the next check starts.
    ASSERT_TRUE(m_platform.m_player.WaitForCalls(1));  // the new-mail sound, held

    m_platform.ScriptCheck(1, 3, true);
    Advance(kDefaultPoll);
    FinishChecks();
    // The icon must already show the second check while the first sound is still held.
    EXPECT_EQ(Icon()->nPicture, 133);

    // Has to come before Sounds(), which waits for the worker to become idle. The second sound was
    // queued meanwhile and plays now.
    m_platform.m_player.Release();
    EXPECT_THAT(Sounds(), ElementsAre(kNew, kNew));
}

}  // namespace
}  // namespace pelwick::test
