/*
 * Runs the tray commands that concern a mailbox or the whole program: stopping and resuming
 * checks, composing, settings, adding a mailbox, reminders and exit. A click on an icon shows the
 * popup menu, the fake menu returns a command number, and the mailbox's command object acts on its
 * agent or on the frame. Time and the user-interface queue move only when a test moves them, so it
 * can tell what happens inside a command from what is posted for later. An exit in particular must
 * wait until the running command has returned.
 */
#include <chrono>

#include "TrayCommandsFixture.h"
#include "tray/TrayMessages.h"
#include "windows/CPelwickDoc.h"

namespace pelwick::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace std::chrono_literals;

// The poll interval of a mailbox that names none.
constexpr std::chrono::milliseconds kDefaultPoll = 10min;

class TrayCommandsTest : public TrayCommandsFixture {
protected:
    // The texts of the last menu's items, separators as "---".
    std::vector<std::string> LastMenuTexts() const {
        std::vector<std::string> texts;
        for (const CMenuItem& item : m_platform.m_popupMenu.LastShown().items) {
            texts.push_back(item.m_bSeparator ? "---" : item.m_strText);
        }
        return texts;
    }
};

TEST_F(TrayCommandsTest, StopCheckingHoldsThePollsAndResumeChecksAtOnce) {
    Start({});
    Choose(TrayClick::Left, kCmdStopChecking);
    EXPECT_THAT(LastMenuTexts(), Contains("Stop Checking Mail"));
    EXPECT_TRUE(Agent().IsPollingSuspended());
    m_platform.m_ui.Advance(kDefaultPoll);  // a tick starts no check
    FinishChecks();
    // The tick that came while polling was suspended did not set a new timer.
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 0);

    // Resuming checks at once and not at the next tick, so the script must be there before the
    // command is chosen.
    ScriptCheck({}, false);
    Choose(TrayClick::Left, kCmdResumeChecking);
    EXPECT_THAT(LastMenuTexts(), Contains("Resume Checking Mail"));
    // The menu offers one of the two commands at a time, depending on whether checking is stopped.
    EXPECT_THAT(LastMenuTexts(), Not(Contains("Stop Checking Mail")));
    FinishChecks();
    ExpectWholeScriptPlayed();
    EXPECT_FALSE(Agent().IsPollingSuspended());
    EXPECT_EQ(m_platform.m_ui.ActiveTimerCount(), 1);
}

TEST_F(TrayCommandsTest, CheckOnceReadsEveryHeaderAgainThoughTheCountIsUnchanged) {
    Start({kAnn});
    // true scripts a check that reads the headers again. An ordinary poll with an unchanged count
    // is scripted with false, as in the reminder test below.
    ScriptCheck({kAnn}, true);
    Choose(TrayClick::Left, kCmdCheckOnce);
    FinishChecks();
    ExpectWholeScriptPlayed();
}

TEST_F(TrayCommandsTest, HelpOpensTheHelpPage) {
    Start({});
    Choose(TrayClick::Left, kCmdHelp);
    EXPECT_THAT(m_platform.m_dialogs.Calls(), ElementsAre("Help"));
}

TEST_F(TrayCommandsTest, ComposeOpensAWindowWithTheMailboxesReturnAddressOnly) {
    m_platform.m_store.Seed("1", L::kReturnEmail, "me@home.test");
    m_platform.m_store.Seed("1", L::kReturnName, "Me");
    Start({kAnn});
    Choose(TrayClick::Left, kCmdCompose);
    const auto& windows = m_platform.m_windows.ComposeWindows();
    ASSERT_EQ(windows.size(), 1u);
    const CMailMessage& start = windows[0].start;
    EXPECT_EQ(start.m_header.m_strReturnEmail, "me@home.test");
    EXPECT_EQ(start.m_header.m_strReturnName, "Me");
    // Joined into one string, so that a single comparison shows all five fields to be empty.
    EXPECT_EQ(start.m_header.m_strTo + start.m_header.m_strFrom + start.m_header.m_strSubject +
                  start.m_header.m_strCc + start.m_strText,
              "");
    EXPECT_EQ(windows[0].pActions, &Commands());
}

struct CSettingsCase {
    const char* pszName;
    bool bOk;
    bool bChecks;  // the mailbox is configured again and checked
};

class MailboxSettingsTest : public TrayCommandsFixture,
                            public ::testing::WithParamInterface<CSettingsCase> {};

TEST_P(MailboxSettingsTest, TheDialogOfThisMailboxDecidesWhetherItStartsAgain) {
    const CSettingsCase& c = GetParam();
    Start({});
    m_platform.m_dialogs.AnswerSettings([this, &c](const std::string& strSection) {
        // The profile is changed in both cases, even when the answer is Cancel. That shows below
        // whether the mailbox was configured again: after Cancel the tip still says "Home",
        // because the new name was not read.
        m_platform.m_store.Seed(strSection, L::kMailboxName, "Edited");
        return c.bOk;
    });
    if (c.bChecks) ScriptCheck({}, false);
    // Drops the "Add" that the start recorded, so that the expectation below sees only what the
    // command does: the icon is changed in place and not added a second time.
    m_platform.m_tray.ClearOperations();

    Choose(TrayClick::Left, kCmdMailboxSettings);
    FinishChecks();

    EXPECT_THAT(m_platform.m_dialogs.Calls(), Contains("Settings 1"));
    ExpectWholeScriptPlayed();
    EXPECT_THAT(m_platform.m_tray.Operations(), Not(Contains(::testing::StartsWith("Add"))));
    EXPECT_EQ(m_platform.m_tray.Icon(1)->strTip,
              c.bChecks ? "Edited: 0 messages waiting" : "Home: 0 messages waiting");
    // Cancelled, the mailbox stays paused until a check is asked for.
    EXPECT_EQ(Agent().IsPollingSuspended(), !c.bChecks);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailboxSettingsTest,
                         ::testing::Values(CSettingsCase{"Saved", true, true},
                                           CSettingsCase{"Cancelled", false, false}),
                         [](const auto& info) { return info.param.pszName; });

TEST_F(TrayCommandsTest, AddMailboxStartsTheNextFreeMailboxInTheNextSlot) {
    Start({});
    m_platform.m_dialogs.AnswerSettings([this](const std::string& strSection) {
        m_platform.SeedMailbox(std::stoi(strSection), "Work");
        // Scripted inside the dialog because the mailbox number is known only here and the first
        // check follows as soon as the dialog is accepted.
        ScriptCheck({}, false, std::stoi(strSection));
        return true;
    });
    Choose(TrayClick::Left, kCmdAddMailbox);
    FinishChecks();
    EXPECT_EQ(m_platform.m_dialogs.Calls().front(), "Settings 2");
    ASSERT_EQ(Frame().AgentCount(), 2u);
    EXPECT_TRUE(Agent(1).IsWatching());
    EXPECT_EQ(m_platform.m_tray.Icon(2)->strTip, "Work: 0 messages waiting");
    // The argument is the mailbox number, here the one just added.
    ExpectWholeScriptPlayed(2);
}

TEST_F(TrayCommandsTest, ExitEndsTheProgramOnlyAfterTheCommandHasReturned) {
    Start({});
    Choose(TrayClick::Left, kCmdExit);
    // Choose() has returned but the exit is only posted; the icon and the agent go when the queue
    // is run.
    EXPECT_EQ(m_platform.m_tray.IconCount(), 1u);  // still inside the command
    m_platform.m_ui.RunPending();
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
    EXPECT_EQ(Frame().Agent(0), nullptr);
}

TEST_F(TrayCommandsTest, AnExitChosenDuringAnotherCommandsDialogWaitsForThatCommand) {
    Start({});
    bool bWatchedInTheDialog = false;
    m_platform.m_dialogs.AnswerSettings([this, &bWatchedInTheDialog](const std::string&) {
        // A second command chosen while the first is still inside its dialog. Running the queue
        // here gives the posted exit its chance, and it must hold back, since the settings command
        // goes on using the agent when the dialog closes.
        Choose(TrayClick::Left, kCmdExit);
        m_platform.m_ui.RunPending();  // the dialog's event loop
        bWatchedInTheDialog = Frame().Agent(0) != nullptr && Agent().IsWatching();
        return false;
    });
    Choose(TrayClick::Left, kCmdMailboxSettings);
    EXPECT_TRUE(bWatchedInTheDialog);
    // The settings command has returned, so the waiting exit now goes through.
    m_platform.m_ui.RunPending();
    EXPECT_EQ(Frame().Agent(0), nullptr);
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
}

TEST_F(TrayCommandsTest, ExitRunsTheApplicationsHandlerWhenOneIsSet) {
    Start({});
    int nExits = 0;
    Frame().SetExitHandler([&nExits] { ++nExits; });
    Choose(TrayClick::Left, kCmdExit);
    // The handler is called from the queue as well, not from within the command.
    EXPECT_EQ(nExits, 0);
    m_platform.m_ui.RunPending();
    EXPECT_EQ(nExits, 1);
}

TEST_F(TrayCommandsTest, NumbersNoItemCarriesDoNothing) {
    Start({kAnn});
    // 2100: a delete row beyond the one message shown; 2211: an open row
    // beyond 99.
    for (int nCommand : {1999, 2000, 2003, 2004, 2006, 2100, 2110, 2150, 2211, 2215}) {
        Choose(TrayClick::Left, nCommand);
    }
    EXPECT_THAT(Boxes(), IsEmpty());
    // No dialog, window or box may come of such a number, and the server must not be asked for
    // anything either.
    EXPECT_THAT(m_platform.m_dialogs.Calls(), IsEmpty());
    EXPECT_THAT(ReadWindows(), IsEmpty());
    EXPECT_THAT(m_platform.m_windows.ComposeWindows(), IsEmpty());
    EXPECT_EQ(m_platform.m_tray.IconCount(), 1u);
    ExpectWholeScriptPlayed();
}

// bReminds says whether the next poll, with the same message still waiting, beeps again.
struct CChimeCase {
    const char* pszName;
    TrayClick click;
    int nCommand;  // 0: the menu is dismissed
    bool bReminds;
};

class ChimeCommandTest : public TrayCommandsFixture,
                         public ::testing::WithParamInterface<CChimeCase> {};

TEST_P(ChimeCommandTest, OpeningAMessageOrStopRingingSilencesTheReminder) {
    const CChimeCase& c = GetParam();
    m_platform.m_store.Seed("1", L::kBeepFlag, "1");
    m_platform.m_store.Seed("1", L::kRepeatChime, "1");
    Start({kAnn});
    // The retrieval is played while the command runs, so it is scripted before the poll that
    // follows.
    if (c.nCommand == kCmdFirstOpen) ScriptRetrieve(1, kAnn);
    Choose(c.click, c.nCommand);

    ScriptCheck({kAnn}, false);
    // One poll interval passes, so exactly the one check scripted above takes place.
    m_platform.m_ui.Advance(kDefaultPoll);
    FinishChecks();

    // The first beep is for the new mail found at the start. The reminder at the next poll is the
    // default beep: a dismissed menu gives both, Stop Ringing or opening the message only the
    // first.
    std::vector<std::string> expected{"beep Information"};
    if (c.bReminds) expected.push_back("beep Default");
    EXPECT_EQ(m_platform.m_player.Calls(), expected);
    ExpectWholeScriptPlayed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChimeCommandTest,
    ::testing::Values(CChimeCase{"Dismissed", TrayClick::Right, 0, true},
                      CChimeCase{"StopRinging", TrayClick::Right, kCmdStopRinging, false},
                      CChimeCase{"Opened", TrayClick::Right, kCmdFirstOpen, false},
                      CChimeCase{"HelpLeavesItRinging", TrayClick::Left, kCmdHelp, true}),
    [](const auto& info) { return info.param.pszName; });

TEST_F(TrayCommandsTest, EveryMailboxSendsThroughTheFirst) {
    m_platform.m_store.Seed("1", L::kSmtpHostName, "smtp1.test");
    m_platform.m_store.Seed("1", L::kSmtpHostPort, "25");
    m_platform.SeedMailbox(2, "Work");
    m_platform.m_store.Seed("2", L::kSmtpHostName, "smtp2.test");
    m_platform.m_store.Seed("2", L::kSmtpHostPort, "25");
    ScriptCheck({}, false, 2);
    Start({});
    // The first mailbox's server refuses, so the failure shows whose server was used and which
    // agent is marked as in error.
    m_platform.m_routing.Server("smtp1.test").RefuseConnect();

    // The compose window is opened from the icon of mailbox 2, yet the mail has to go out through
    // mailbox 1.
    m_platform.m_popupMenu.PickCommand(kCmdCompose);
    m_platform.m_tray.Click(2, TrayClick::Left);
    ASSERT_EQ(m_platform.m_windows.ComposeWindows().size(), 1u);
    // A real document takes the place of the window: it gets the start message and the actions the
    // window was given, so Send() goes the full way to the routing.
    CPelwickDoc document(m_platform.m_windows.ComposeWindows()[0].start);
    document.SetAgent(m_platform.m_windows.ComposeWindows()[0].pActions);
    CMailMessage message = document.GetMailMessage();
    message.m_header.m_strTo = "bob@b.test";
    message.m_header.m_strFrom = "<me@work.test>";
    document.SetMailMessage(message);

    EXPECT_FALSE(document.Send(m_platform.m_dialogs));
    FinishChecks();
    EXPECT_TRUE(m_platform.m_routing.Server("smtp1.test").Done());
    // The second mailbox has a server of its own configured, and it must not be connected to.
    EXPECT_EQ(m_platform.m_routing.Server("smtp2.test").Connections(), 0);
    EXPECT_TRUE(Agent(0).IsInError());
    EXPECT_FALSE(Agent(1).IsInError());
    EXPECT_THAT(Boxes(), ElementsAre("pelwick: Message was not sent!"));
}

TEST_F(TrayCommandsTest, TheFramesNewMessageAndReplyOpenComposeWindows) {
    Start({});
    Frame().OnNewMessage();
    CMailMessage answered;
    answered.m_header.m_strFrom = "Ann <ann@a.test>";
    answered.m_header.m_strCc = "cc@a.test";
    answered.m_header.m_strSubject = "Lunch";
    answered.m_strText = "line one\r\nline two\r\n";
    Frame().ReplyToMessage(answered);

    const auto& windows = m_platform.m_windows.ComposeWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].start.m_strText, "");
    EXPECT_EQ(windows[0].start.m_header.m_strReturnEmail, "");
    // The reply puts "Re: " before the subject and "> " before each line of the text; sender and
    // copy addresses are taken over as they are.
    EXPECT_EQ(windows[1].start.m_header.m_strSubject, "Re: Lunch");
    EXPECT_EQ(windows[1].start.m_header.m_strFrom, "Ann <ann@a.test>");
    EXPECT_EQ(windows[1].start.m_header.m_strCc, "cc@a.test");
    EXPECT_EQ(windows[1].start.m_strText, "> line one\r\n> line two\r\n");
    // Windows opened by the frame get the frame's actions, which do not come from a particular
    // menu click.
    EXPECT_EQ(windows[0].pActions, Frame().Actions());
    EXPECT_EQ(windows[1].pActions, Frame().Actions());
}

TEST_F(TrayCommandsTest, AfterExitTheWindowsReachNothing) {
    Start({kAnn});
    ScriptRetrieve(1, kAnn);
    Open(0);
    ASSERT_EQ(ReadWindows().size(), 1u);
    // The window keeps this pointer after the frame has exited, so the object behind it must still
    // exist and answer every call with 0 or nothing.
    IMessageActions& actions = *ReadWindows()[0].pActions;
    Frame().Exit();
    EXPECT_EQ(actions.DeleteMessageOfDocument(ReadWindows()[0].nDocumentId), 0);
    EXPECT_EQ(actions.SendMailMessage(CMailMessage()), 0);
    actions.OnDocumentClosed(ReadWindows()[0].nDocumentId);
    // Before the exit a Delete that finds no row shows a box; afterwards it stays silent.
    EXPECT_THAT(Boxes(), IsEmpty());
    // The frame itself hands out no actions any more, so a window opened later could not get any.
    EXPECT_EQ(Frame().Actions(), nullptr);
    ExpectWholeScriptPlayed();
}

TEST(TrayWithoutMenusTest, APlatformWithoutMenusLeavesTheClicksToTheirOwnHandler) {
    CFakePlatform platform;
    platform.SeedMailbox(1, "Home");
    platform.ScriptCheck(1, 0, true);
    CHostLockMap hostLocks;
    // The inner scope below destroys the frame before the faults are read, as TearDown() does in
    // the fixtures.
    CSoundEvents soundEvents(platform.m_store, platform.m_diagnostics);
    {
        CMainFrame frame(platform.ServicesWithoutMenus(), hostLocks, soundEvents);
        frame.OnCreate();
        frame.Agent(0)->Session().WaitForChecks();
        platform.m_ui.RunPending();
        // With no menu service the click shows no popup, and the frame has no command object for
        // the slot. Code that uses Commands() or Actions() must therefore expect null.
        platform.m_tray.Click(1, TrayClick::Left);
        frame.OnNewMessage();
        EXPECT_EQ(frame.Commands(0), nullptr);
        EXPECT_EQ(frame.Actions(), nullptr);
    }
    EXPECT_THAT(platform.m_popupMenu.Shown(), IsEmpty());
    EXPECT_THAT(platform.m_windows.ComposeWindows(), IsEmpty());
    EXPECT_THAT(platform.Faults(), IsEmpty());
}

}  // namespace
}  // namespace pelwick::test
