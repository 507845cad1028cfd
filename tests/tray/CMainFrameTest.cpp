/*
 * Starts a main frame on a fake platform and checks which mailboxes it watches, in which slots,
 * with which dialogs, and what is left after it exits. A test seeds the mailboxes and scripts
 * their server checks first, then creates the frame, then lets the checks finish before it looks
 * at the tray, the dialogs and the slots. Everything hangs on one shared fake platform, which also
 * collects faults such as a check nobody scripted. The faults are read after each test, so a test
 * can fail there though its own expectations held.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CSoundEvents.h"
#include "config/CProfileLayout.h"
#include "fakes/CFakePlatform.h"
#include "mail/CHostLockMap.h"
#include "tray/CMainFrame.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using L = CProfileLayout;

class MainFrameTest : public ::testing::Test {
protected:
    // The frame goes first, so that a fault raised by its destruction is counted as well.
    void TearDown() override {
        m_pFrame.reset();
        EXPECT_THAT(m_platform.Faults(), IsEmpty());
    }

    // An active mailbox whose checks find it empty.
    void AddMailbox(int nMailbox) {
        m_platform.SeedMailbox(nMailbox, "Box " + std::to_string(nMailbox));
        m_platform.ScriptCheck(nMailbox, 0, true);
    }
    // Kept apart from Create() so that a test can look at the state, or set a dialog answer,
    // between the constructor and OnCreate().
    void Construct() {
        m_pFrame = std::make_unique<CMainFrame>(m_platform.Services(), m_hostLocks, m_soundEvents);
    }
    void Create() {
        Construct();
        Frame().OnCreate();
        FinishChecks();
    }
    // Waits for the sessions first and runs the posted user-interface work after that; the other
    // way round, results posted late would stay undelivered. It goes over all slots and skips the
    // null ones, so it works with any number of agents.
    void FinishChecks() {
        for (std::size_t i = 0; i < CMainFrame::kAgentSlots; ++i) {
            if (CMailboxAgent* pAgent = Frame().Agent(i)) pAgent->Session().WaitForChecks();
        }
        m_platform.m_ui.RunPending();
    }
    CMainFrame& Frame() { return *m_pFrame; }
    // The mailbox of each used slot, "" where the agent did not come up.
    std::vector<std::string> Watched() {
        // Each slot below AgentCount() must hold an agent, since the pointer is used unchecked.
        // The position in the result is the slot number.
        std::vector<std::string> sections;
        for (std::size_t i = 0; i < Frame().AgentCount(); ++i) {
            CMailboxAgent* pAgent = Frame().Agent(i);
            sections.push_back(pAgent->IsWatching() ? pAgent->Section() : "");
        }
        return sections;
    }
    // Joins caption and text, as in "pelwick: ...", so that one comparison covers both and the
    // order of the boxes.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : m_platform.m_dialogs.Boxes()) {
            texts.push_back(box.strCaption + ": " + box.strText);
        }
        return texts;
    }

    // The platform is declared before the members that use it and the frame last: members are
    // destroyed in reverse, so nothing outlives what it refers to.
    CFakePlatform m_platform;
    CHostLockMap m_hostLocks;
    CSoundEvents m_soundEvents{m_platform.m_store, m_platform.m_diagnostics};
    std::unique_ptr<CMainFrame> m_pFrame;
};

// Written in the "caption: text" form that Boxes() returns.
const std::string kNoSlotBox = std::string("pelwick: ") +
                               "Pelwick can watch at most 10 mailboxes at a time. Ten are "
                               "watched already, so no further mailbox is started.";

TEST_F(MainFrameTest, AnEmptyProfileStartsMailboxOneWithItsDialogWhileHoldingTheLock) {
    Construct();
    EXPECT_TRUE(m_platform.m_availMutex.IsHeld());
    bool bHeldDuringDialog = false;
    // The profile is empty until this answer runs: it plays the user filling in the dialog, and
    // true stands for OK. The section it is given, "1", doubles as the mailbox number to seed.
    m_platform.m_dialogs.AnswerSettings([&](const std::string& strSection) {
        // Sampled inside the dialog, because the lock is free again by the time the test can look
        // after OnCreate().
        bHeldDuringDialog = m_platform.m_availMutex.IsHeld();
        AddMailbox(std::stoi(strSection));
        return true;
    });

    Frame().OnCreate();
    FinishChecks();

    EXPECT_TRUE(bHeldDuringDialog);
    EXPECT_FALSE(m_platform.m_availMutex.IsHeld());
    EXPECT_THAT(m_platform.m_dialogs.Calls(), ElementsAre("Settings 1", "Intro"));
    EXPECT_THAT(Watched(), ElementsAre("1"));
    EXPECT_EQ(m_platform.m_tray.Icon(1)->strTip, "Box 1: 0 messages waiting");

    // Add Mailbox, cancelled: the next slot is used all the same.
    Frame().StartNextAgent(0, true);
    EXPECT_EQ(m_platform.m_dialogs.Calls().back(), "Settings 2");
    EXPECT_THAT(Watched(), ElementsAre("1", ""));
}

// No answer is set for the settings dialog here, which counts as a cancel. The slot is used all
// the same, so AgentCount() is 1 while nothing is watched and no icon appears.
TEST_F(MainFrameTest, AFirstStartWhoseDialogIsCancelledWatchesNothing) {
    Create();
    EXPECT_EQ(Frame().AgentCount(), 1u);
    EXPECT_FALSE(Frame().IsWatchingAny());
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
}

// nUsers is the user count stored in the profile, active the mailboxes seeded, and watched the
// sections expected in slot order. With active {1, 3} slot 0 holds "1" and slot 1 holds "3": the
// inactive mailbox 2 leaves no gap.
struct CStartCase {
    const char* pszName;
    int nUsers;
    std::vector<int> active;
    std::vector<std::string> watched;
};

class MainFrameStartTest : public MainFrameTest,
                           public ::testing::WithParamInterface<CStartCase> {};

TEST_P(MainFrameStartTest, ActiveMailboxesStartInMailboxOrderInTheNextSlot) {
    for (int nMailbox : GetParam().active) AddMailbox(nMailbox);
    m_platform.m_store.Seed(L::kGlobal, L::kUsers, std::to_string(GetParam().nUsers));
    Create();
    EXPECT_THAT(Watched(), ElementsAreArray(GetParam().watched));
    EXPECT_EQ(m_platform.m_tray.IconCount(), GetParam().watched.size());
    // With an active mailbox in the profile neither the settings dialog nor the introduction comes
    // up.
    EXPECT_THAT(m_platform.m_dialogs.Calls(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFrameStartTest,
                         ::testing::Values(CStartCase{"OneAndThreeOfThree", 3, {1, 3}, {"1", "3"}},
                                           CStartCase{"OnlyTheFifth", 5, {5}, {"5"}},
                                           // Beyond nUsers a mailbox is not looked for.
                                           CStartCase{"BeyondTheUserCount", 2, {2}, {"2"}}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(MainFrameTest, AnEleventhMailboxGetsAMessageAndNoAgent) {
    for (int nMailbox = 1; nMailbox <= 10; ++nMailbox) AddMailbox(nMailbox);
    for (int nMailbox = 11; nMailbox <= 12; ++nMailbox) {
        m_platform.SeedMailbox(nMailbox, "Box");  // no script: a check would be a fault
    }
    Create();

    EXPECT_EQ(Frame().AgentCount(), 10u);
    // Slots fill in mailbox order, so the last of the ten holds mailbox 10, and 11 and 12 are the
    // ones left out.
    EXPECT_EQ(Watched().back(), "10");
    EXPECT_THAT(Boxes(), ElementsAre(kNoSlotBox));  // once for both

    // Add Mailbox with every slot taken: the message, no dialog.
    EXPECT_FALSE(Frame().StartNextAgent(0, true));
    EXPECT_THAT(Boxes(), ElementsAre(kNoSlotBox, kNoSlotBox));
    // Mailboxes 1 to 12 exist, so 13 is the number a new one would have been offered.
    EXPECT_THAT(m_platform.m_dialogs.Calls(), ::testing::Not(::testing::Contains("Settings 13")));
    EXPECT_EQ(m_platform.m_tray.IconCount(), 10u);
}

TEST_F(MainFrameTest, AHandEditedUserCountIsProbedOnlyAsFarAsMailboxNumbersGo) {
    AddMailbox(1);
    m_platform.m_store.Seed(L::kGlobal, L::kUsers, "2000000000");
    Create();

    EXPECT_THAT(Watched(), ElementsAre("1"));
    // The store records which keys were read in each section. Section 9999 was asked for its
    // active flag and 10000 for nothing, so the search ends there whatever the count says.
    const auto probed = m_platform.m_store.KeysRead("9999");
    EXPECT_THAT(probed, ElementsAre(L::kActive));
    EXPECT_THAT(m_platform.m_store.KeysRead("10000"), IsEmpty());
}

TEST_F(MainFrameTest, ExitRemovesEveryIconAndNothingOfTheAgentsRemains) {
    AddMailbox(1);
    AddMailbox(2);
    Create();
    ASSERT_EQ(m_platform.m_tray.IconCount(), 2u);

    Frame().Exit();

    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
    EXPECT_FALSE(Frame().IsWatchingAny());
    EXPECT_EQ(Frame().Agent(0), nullptr);
    // With the agents gone an hour of fake time must add no tray operation; a poll timer left
    // running would show up here or in the timer count.
    const std::size_t nOperations = m_platform.m_tray.Operations().size();
    m_platform.m_ui.Advance(std::chrono::hours(1));
    EXPECT_EQ(m_platform.m_tray.Operations().size(), nOperations);
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 0);
}

TEST_F(MainFrameTest, AWakeOrANetworkChangeBringsForwardThePollOfEachPollingMailbox) {
    for (int nMailbox = 1; nMailbox <= 3; ++nMailbox) AddMailbox(nMailbox);
    Create();
    // Mailbox 2: Stop Checking Mail.
    Frame().Agent(1)->Session().m_bCheckingEnabled = 0;
    Frame().Agent(1)->SuspendPolling();

    // Create() has already made one connection to each server. The round is raised before the
    // comparison, so mailboxes 1 and 3 stand at 2 after the resume and at 3 after the network
    // change, while mailbox 2 stays at 1.
    int nRound = 1;
    for (void (CMainFrame::*fnEvent)() : {&CMainFrame::OnResume, &CMainFrame::OnNetworkChanged}) {
        SCOPED_TRACE(nRound);
        // Only mailboxes 1 and 3 get a script, so a check of the stopped mailbox 2 would also be a
        // fault.
        m_platform.ScriptCheck(1, 0, false);
        m_platform.ScriptCheck(3, 0, false);
        (Frame().*fnEvent)();
        // The poll brought forward does not start within the event itself; the clock has to pass
        // the settle delay first.
        m_platform.m_ui.Advance(std::chrono::milliseconds(CMailboxAgent::kSettleDelayMs));
        FinishChecks();
        ++nRound;
        EXPECT_EQ(m_platform.Server(1).Connections(), nRound);
        EXPECT_EQ(m_platform.Server(2).Connections(), 1);
        EXPECT_EQ(m_platform.Server(3).Connections(), nRound);
    }
}

}  // namespace
}  // namespace pelwick::test
