/*
 * Checks how StartMailbox brings a mailbox from its settings dialog to a first check, an icon and
 * a running poll timer, and where it stops short. The scripted dialog answer writes to the profile
 * before it returns, as a user's edits would, so the results show that settings are read after the
 * dialog. The server script sets which checks may run. Other tests reconfigure or delete the
 * mailbox of a running agent, refuse its icon, and measure the poll interval taken from the
 * profile.
 */
#include <algorithm>

#include "AgentFixture.h"
#include "config/CProfileLayout.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using L = CProfileLayout;

class AgentStartTest : public AgentFixture {};

TEST_F(AgentStartTest, NewMailboxRunsItsDialogsThenChecksWithTheSavedSettingsAndAddsTheIcon) {
    m_platform.m_store.Seed("1", L::kActive, "0");  // no mailbox saved yet
    m_platform.ScriptCheck(1, 2, true);
    m_platform.m_dialogs.AnswerSettings([this](const std::string& strSection) {
        m_platform.m_store.Seed(strSection, L::kActive, "1");
        m_platform.m_store.Seed(strSection, L::kMailboxName, "Edited");
        return true;
    });

    // Number 0 asks for a free mailbox. Section 1 is inactive and is therefore picked, as the
    // dialog call and Section() show.
    Agent().StartMailbox(0, true, false);

    EXPECT_THAT(m_platform.m_dialogs.Calls(), ElementsAre("Settings 1", "Intro"));
    EXPECT_EQ(m_platform.m_store.Value(L::kGlobal, L::kIntroShown), "1");
    EXPECT_EQ(Agent().Section(), "1");
    // Stops the test here if the log is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(TrayOperations().empty());
    // The icon starts with the picture for no messages; the count follows when the check is done.
    EXPECT_EQ(TrayOperations().front(), "Add 1 130 Pelwick");

    FinishChecks();
    EXPECT_TRUE(m_platform.Server(1).Done()) << m_platform.Server(1).Remaining();
    EXPECT_EQ(Icon()->nPicture, 132);
    EXPECT_EQ(Icon()->strTip, "Edited: 2 messages waiting");  // read after the dialog
    EXPECT_TRUE(Agent().IsWatching());
    // The one timer left is the poll, so the busy animation has stopped its own.
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 1);
}

struct CDialogCase {
    const char* pszName;
    const char* pszIntroShown;  // nullptr: not in the profile
    bool bOk;
    // What the dialog leaves in kActive, whatever button closes it; 0 means that the mailbox was
    // deleted there.
    bool bActiveAfter;
    bool bIntro;
    bool bStarts;
};

class AgentDialogTest : public AgentFixture, public ::testing::WithParamInterface<CDialogCase> {};

TEST_P(AgentDialogTest, TheDialogsOutcomeDecidesWhetherTheMailboxStarts) {
    const CDialogCase& c = GetParam();
    if (c.pszIntroShown) m_platform.m_store.Seed(L::kGlobal, L::kIntroShown, c.pszIntroShown);
    // A case that must not start gets no script, which turns a stray check into a failure.
    if (c.bStarts) m_platform.ScriptCheck(1, 0, true);  // otherwise any connect is a fault
    m_platform.m_dialogs.AnswerSettings([&](const std::string& strSection) {
        m_platform.m_store.Seed(strSection, L::kActive, c.bActiveAfter ? "1" : "0");
        return c.bOk;
    });

    Agent().StartMailbox(1, true, false);
    FinishChecks();

    std::vector<std::string> expected{"Settings 1"};
    if (c.bIntro) expected.push_back("Intro");
    // Compares the whole list, so the order counts as well: the intro comes after the settings.
    EXPECT_EQ(m_platform.m_dialogs.Calls(), expected);
    EXPECT_EQ(m_platform.m_tray.IconCount(), c.bStarts ? 1u : 0u);
    EXPECT_EQ(Agent().IsWatching(), c.bStarts);
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), c.bStarts ? 1 : 0);
    if (c.bIntro) {
        EXPECT_EQ(m_platform.m_store.Value(L::kGlobal, L::kIntroShown), "1");
    }
}

// Cancelled leaves the mailbox active, so the answer false has to stop the start by itself; the
// deleted mailbox answers true, so there the flag has to do it. An intro flag of 2 does not count
// as shown: the intro runs and the flag becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentDialogTest,
    ::testing::Values(CDialogCase{"Cancelled", nullptr, false, true, false, false},
                      CDialogCase{"SavedFirstTime", nullptr, true, true, true, true},
                      CDialogCase{"IntroAlreadyShown", "1", true, true, false, true},
                      CDialogCase{"IntroShownHoldsTwo", "2", true, true, true, true},
                      CDialogCase{"MailboxDeletedInTheDialog", nullptr, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(AgentStartTest, NoFreeMailboxNumberEndsQuietly) {
    m_platform.SeedMailbox(2, "Work");  // nUsers 2, both active: 1 to 3 probed
    // Mailbox 3 lies beyond nUsers but is active too, so the probe must not offer it as free.
    m_platform.m_store.Seed("3", L::kActive, "1");

    Agent().StartMailbox(0, true, false);

    EXPECT_THAT(m_platform.m_dialogs.Calls(), IsEmpty());
    EXPECT_THAT(TrayOperations(), IsEmpty());
    EXPECT_FALSE(Agent().IsWatching());
}

TEST_F(AgentStartTest, MailboxSettingsOnARunningAgentReconfiguresAndChecksWithoutANewIcon) {
    m_platform.m_store.Seed(L::kGlobal, L::kIntroShown, "1");
    m_platform.ScriptCheck(1, 2, true);
    Start();
    FinishChecks();
    // Stop Checking Mail, then Mailbox Settings.
    Agent().Session().m_bCheckingEnabled = 0;
    Agent().SuspendPolling();
    m_platform.ScriptCheck(1, 2, true);  // a new configuration scans again
    m_platform.m_dialogs.AnswerSettings([this](const std::string& strSection) {
        m_platform.m_store.Seed(strSection, L::kMailboxName, "Work");
        return true;
    });

    // The last argument says that the icon is already there, which is why the log holds a single
    // add at the end.
    Agent().StartMailbox(1, true, true);
    // StartMailbox has to switch checking on again itself: a check that logs in while it is off
    // does not restart the polling.
    EXPECT_EQ(Agent().Session().m_bCheckingEnabled.load(), 1);
    FinishChecks();
    EXPECT_FALSE(Agent().IsPollingSuspended());

    EXPECT_TRUE(m_platform.Server(1).Done()) << m_platform.Server(1).Remaining();
    EXPECT_EQ(std::count(TrayOperations().begin(), TrayOperations().end(), "Add 1 130 Pelwick"), 1);
    EXPECT_EQ(Icon()->strTip, "Work: 2 messages waiting");
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 1);
}

TEST_F(AgentStartTest, MailboxDeletedFromARunningAgentRemovesTheIconAndPollsNoMore) {
    m_platform.ScriptCheck(1, 0, true);
    Start();
    FinishChecks();
    Agent().SuspendPolling();  // as Mailbox Settings does before its dialog
    m_platform.m_dialogs.AnswerSettings([this](const std::string& strSection) {
        m_platform.m_store.Seed(strSection, L::kActive, "0");
        return true;
    });

    // The dialog answers OK, but kActive is 0 afterwards, so instead of a new check the agent
    // takes its icon away.
    Agent().StartMailbox(1, true, true);
    Advance(10 * kDefaultPoll);  // a further check would meet no script: a fault

    EXPECT_EQ(TrayOperations().back(), "Delete 1");
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
    EXPECT_TRUE(Agent().IsPollingSuspended());
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 0);
}

TEST_F(AgentStartTest, AFailedIconAddIsReportedOnceAndTheMailboxIsStillWatched) {
    // Needed for the last expectation, the new mail sound.
    SeedSoundTable();
    m_platform.m_tray.SetRefuseAdd(true);
    m_platform.ScriptCheck(1, 1, true);

    Start();
    FinishChecks();

    // An ASSERT, because the lines below index the first box.
    ASSERT_EQ(m_platform.m_dialogs.Boxes().size(), 1u);
    EXPECT_EQ(m_platform.m_dialogs.Boxes()[0].strText,
              "Add Tray Icon Failed - sorry we're hosed now.");
    EXPECT_EQ(m_platform.m_dialogs.Boxes()[0].strCaption, "pelwick");
    EXPECT_THAT(TrayOperations(),
                ElementsAre("Add 1 130 Pelwick"));  // nothing changes a missing icon
    // The poll timer and the sound show that the check ran to its end and announced its message
    // without an icon.
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 1);
    EXPECT_THAT(Sounds(), ElementsAre(std::string("play ") + kNewMailFile));
}

TEST_F(AgentStartTest, RemovingTheIconTwiceDeletesItOnce) {
    m_platform.ScriptCheck(1, 0, true);
    Start();
    FinishChecks();

    Agent().RemoveTrayIcon();
    // Must find the icon already gone and leave the tray alone.
    Agent().RemoveTrayIcon();

    EXPECT_EQ(std::count(TrayOperations().begin(), TrayOperations().end(), "Delete 1"), 1);
}

struct CPollCase {
    const char* pszName;
    const char* pszPollMinutes;  // nullptr: not in the profile
    std::chrono::milliseconds interval;
};

class AgentPollIntervalTest : public AgentFixture,
                              public ::testing::WithParamInterface<CPollCase> {};

TEST_P(AgentPollIntervalTest, TheNextCheckComesOneIntervalAfterTheLast) {
    const CPollCase& c = GetParam();
    if (c.pszPollMinutes) m_platform.m_store.Seed("1", L::kPollMinutes, c.pszPollMinutes);
    m_platform.ScriptCheck(1, 0, true);
    Start();
    FinishChecks();
    // Scripted before the clock moves; the count is still 0, so this check does not scan.
    m_platform.ScriptCheck(1, 0, false);

    // Stops 1 ms short of the interval, so that a check coming too early is caught as well as one
    // coming late.
    Advance(c.interval - std::chrono::milliseconds(1));
    EXPECT_EQ(m_platform.Server(1).Connections(), 1);
    Advance(std::chrono::milliseconds(1));
    FinishChecks();
    EXPECT_EQ(m_platform.Server(1).Connections(), 2);
}

// A missing entry gives ten minutes, 600000 ms, and 3 gives 3 * 60000 = 180000 ms. 2000000000
// minutes would be 120000000000000 ms, far above the 2147483647 that a 32-bit int holds. The LL
// makes the expected product a 64-bit one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentPollIntervalTest,
    ::testing::Values(
        CPollCase{"Missing", nullptr, std::chrono::milliseconds(600000)},
        CPollCase{"ThreeMinutes", "3", std::chrono::milliseconds(180000)},
        // Beyond what the timer holds: the longest interval, never a wrapped short one.
        CPollCase{"Huge", "2000000000",
                  std::chrono::milliseconds(CMailboxAgent::kMaxPollMinutes * 60000LL)}),
    [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace pelwick::test
