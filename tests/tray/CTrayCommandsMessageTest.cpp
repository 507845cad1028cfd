/*
 * Opens and deletes messages through the tray menu and through read windows, against a scripted
 * POP server. Each window has a document id, which the menu table maps to a row of the message
 * list, and a row may be acted on only while it still names the message it was opened or shown
 * for. Scripts are set before the command that uses them. ExpectWholeScriptPlayed() at the end
 * shows that the server was asked for what was scripted and nothing else.
 */
#include "TrayCommandsFixture.h"
#include "tray/TrayMessages.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These four have the form that Boxes() returns. Only a deletion the server refuses carries the
// "POP Error" caption.
const std::string kDeletedBox = std::string("pelwick: ") + kMessageDeleted;
const std::string kNotDeletedBox = std::string("POP Error: ") + kDeleteFailed;
const std::string kOutOfDateBox = std::string("pelwick: ") + kMenuOutOfDate;
const std::string kNotListedBox = std::string("pelwick: ") + kDocumentNotListed;

class TrayMessageCommandsTest : public TrayCommandsFixture {
protected:
    // Opens the row in a read window; its document id.
    std::uint64_t OpenWindow(int nRow, const CServerMessage& message) {
        // Rows count from 0, POP message numbers from 1.
        ScriptRetrieve(nRow + 1, message);
        Open(nRow);
        EXPECT_FALSE(ReadWindows().empty());
        // An ASSERT cannot be used in a function that returns a value, so an empty list is turned
        // into id 0 here and back() is not called on it.
        return ReadWindows().empty() ? 0 : ReadWindows().back().nDocumentId;
    }
    std::optional<int> RowOf(std::uint64_t nDocumentId) {
        return Commands().MenuTable().FindRow(nDocumentId);
    }
    // Gives 1 if the message was deleted and 0 if not. The checks are finished before it returns,
    // so boxes and rows can be compared straight away.
    int DeleteFromWindow(std::uint64_t nDocumentId) {
        const int nResult = Commands().DeleteMessageOfDocument(nDocumentId);
        FinishChecks();
        return nResult;
    }
};

TEST_F(TrayMessageCommandsTest, APickedMessageIsFetchedAndShownInAReadWindowOfItsMailbox) {
    Start({kAnn, kBob});
    const std::uint64_t nId = OpenWindow(1, kBob);

    EXPECT_EQ(m_platform.m_popupMenu.LastShown().placement, MenuPlacement::MessageList);
    ASSERT_EQ(ReadWindows().size(), 1u);
    const auto& window = ReadWindows()[0];
    EXPECT_EQ(window.message.m_strText, kBob.Text());
    EXPECT_EQ(window.message.m_header.m_nSize, kBob.nSize);
    EXPECT_EQ(window.strTitle, "bob@b.test Budget ");  // the message has no Date
    // The window gets the command object of its own mailbox, and its Delete and its closing go
    // through that.
    EXPECT_EQ(window.pActions, &Commands());
    EXPECT_EQ(RowOf(nId), 1);
    EXPECT_THAT(Boxes(), IsEmpty());
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, TheSameMessageOpenedTwiceGivesTwoWindowsInOneRow) {
    Start({kAnn});
    const std::uint64_t nFirst = OpenWindow(0, kAnn);
    const std::uint64_t nSecond = OpenWindow(0, kAnn);
    // An id stands for a window and not for a message, so two windows on one message can be closed
    // or looked up separately.
    EXPECT_NE(nFirst, nSecond);
    EXPECT_EQ(RowOf(nFirst), 0);
    EXPECT_EQ(RowOf(nSecond), 0);
}

TEST_F(TrayMessageCommandsTest, AFailedFetchOpensNoWindowAndSaysSo) {
    Start({kAnn});
    // The message is fetched with TOP. After the server's refusal the session still ends with
    // QUIT.
    Login().Expect("TOP 1 1740\r\n").Send("-ERR no such message\r\n").Expect("QUIT\r\n");
    Open(0);
    EXPECT_THAT(ReadWindows(), IsEmpty());
    EXPECT_THAT(Boxes(), ElementsAre("pelwick: Couldn't get mail message"));
    EXPECT_EQ(m_platform.m_dialogs.Boxes()[0].buttons, MessageButtons::Ok);
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, DeletingFromTheTraySubmenuReportsAndLeavesTheWindowsRows) {
    Start({kAnn, kBob});
    const std::uint64_t nBob = OpenWindow(1, kBob);
    // The arguments are the message number, the message expected there, whether the server accepts
    // the deletion, and the list that is left afterwards.
    ScriptDelete(1, kAnn, true, {kBob});
    Choose(TrayClick::Left, kCmdFirstDelete);
    FinishChecks();
    EXPECT_EQ(m_platform.m_popupMenu.LastShown().placement, MenuPlacement::CommandMenu);
    EXPECT_THAT(Boxes(), ElementsAre(kDeletedBox));
    // A deletion from the menu leaves the table as it was: Bob's window still has row 1, though
    // Bob is now the only message, in row 0.
    EXPECT_EQ(RowOf(nBob), 1);

    // Bob's row is out of date now: his window's Delete must not take
    // whatever the row names.
    EXPECT_EQ(DeleteFromWindow(nBob), 0);
    EXPECT_THAT(Boxes(), ElementsAre(kDeletedBox, kNotListedBox));
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, ARefusedDeletionFromTheTraySubmenuIsAPopError) {
    Start({kAnn});
    ScriptDelete(1, kAnn, false);
    Choose(TrayClick::Left, kCmdFirstDelete);
    FinishChecks();
    EXPECT_THAT(Boxes(), ElementsAre(kNotDeletedBox));
    EXPECT_EQ(m_platform.m_dialogs.Boxes()[0].icon, MessageIcon::Exclamation);
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, DeletingFromAWindowRemovesItsRowAndTheLaterRowsFollowTheServer) {
    Start({kAnn, kBob});
    const std::uint64_t nAnn = OpenWindow(0, kAnn);
    const std::uint64_t nAnnAgain = OpenWindow(0, kAnn);
    const std::uint64_t nBob = OpenWindow(1, kBob);

    ScriptDelete(1, kAnn, true, {kBob});
    // Ann's row 0 goes, and with it the entry of her second window, and Bob's row 1 becomes 0.
    // That matches the server, where Bob moves from message 2 to message 1.
    EXPECT_EQ(DeleteFromWindow(nAnn), 1);
    EXPECT_EQ(RowOf(nAnnAgain), std::nullopt);
    EXPECT_EQ(RowOf(nBob), 0);

    // The other window on Ann deletes nothing: her message is gone.
    EXPECT_EQ(DeleteFromWindow(nAnnAgain), 0);
    // Bob is now message 1 on the server and row 0 in the list.
    ScriptDelete(1, kBob, true, {});
    EXPECT_EQ(DeleteFromWindow(nBob), 1);

    EXPECT_THAT(Boxes(), ElementsAre(kDeletedBox, kNotListedBox, kDeletedBox));
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, ARefusedDeletionFromAWindowKeepsTheOtherWindowsRows) {
    Start({kAnn, kBob});
    const std::uint64_t nAnn = OpenWindow(0, kAnn);
    const std::uint64_t nAnnAgain = OpenWindow(0, kAnn);
    const std::uint64_t nBob = OpenWindow(1, kBob);

    ScriptDelete(1, kAnn, false);
    EXPECT_EQ(DeleteFromWindow(nAnn), 0);
    // The window that asked loses its entry even though the message stays. The row itself is kept,
    // so the other two windows keep rows 0 and 1.
    EXPECT_EQ(RowOf(nAnn), std::nullopt);
    EXPECT_EQ(RowOf(nAnnAgain), 0);
    EXPECT_EQ(RowOf(nBob), 1);

    // Nothing was renumbered, so Bob's window still deletes Bob.
    ScriptDelete(2, kBob, true, {kAnn});
    EXPECT_EQ(DeleteFromWindow(nBob), 1);
    EXPECT_THAT(Boxes(), ElementsAre(kNotDeletedBox, kDeletedBox));
    ExpectWholeScriptPlayed();
}

TEST_F(TrayMessageCommandsTest, AClosedWindowAndAnIdNeverHandedOutDeleteNothing) {
    Start({kAnn});
    const std::uint64_t nAnn = OpenWindow(0, kAnn);
    // Closing a window takes its id out of the table, so a late Delete from it ends like one with
    // an unknown id.
    Commands().OnDocumentClosed(nAnn);
    EXPECT_EQ(RowOf(nAnn), std::nullopt);
    EXPECT_EQ(DeleteFromWindow(nAnn), 0);
    EXPECT_EQ(DeleteFromWindow(CTrayCommands::NextDocumentId()), 0);
    EXPECT_EQ(DeleteFromWindow(CMenuMessageTable::kNoDocument), 0);
    EXPECT_THAT(Boxes(), ElementsAre(kNotListedBox, kNotListedBox, kNotListedBox));
    ExpectWholeScriptPlayed();  // no connection for any of them
}

// The parameter says whether the messages carry unique ids, so a changed row has to be noticed
// with and without them.
class WindowAfterRescanTest : public TrayMessageCommandsTest,
                              public ::testing::WithParamInterface<bool> {
protected:
    static CServerMessage WithUid(CServerMessage message, bool bUid) {
        if (!bUid) message.strUid.clear();
        return message;
    }
};

TEST_P(WindowAfterRescanTest, AWindowWhoseRowNowNamesAnotherMessageDeletesNothing) {
    const CServerMessage ann = WithUid(kAnn, GetParam());
    const CServerMessage bob = WithUid(kBob, GetParam());
    const CServerMessage cyd = WithUid(kCyd, GetParam());
    Start({ann, bob, cyd});
    const std::uint64_t nBob = OpenWindow(1, bob);

    // Another mail program deletes Ann: Cyd moves up to row 1.
    ScriptCheck({bob, cyd}, true);
    Agent().Session().StartCheck();
    FinishChecks();

    EXPECT_EQ(DeleteFromWindow(nBob), 0);
    EXPECT_THAT(Boxes(), ElementsAre(kNotListedBox));
    ExpectWholeScriptPlayed();  // Cyd was never asked for
}

INSTANTIATE_TEST_SUITE_P(UniqueIds, WindowAfterRescanTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithUidl" : "WithoutUidl"; });

// A menu is open while a check rebuilds the list; then a message row of
// that menu is picked.
struct CStaleCase {
    const char* pszName;
    TrayClick click;
    int nCommand;
    std::vector<CServerMessage> rebuilt;  // the list the check finds
    bool bActs;                           // row 0 still names Ann
};

class StaleMenuTest : public TrayCommandsFixture,
                      public ::testing::WithParamInterface<CStaleCase> {};

TEST_P(StaleMenuTest, ARowActsOnlyWhileItStillNamesTheMessageTheMenuShowed) {
    const CStaleCase& c = GetParam();
    Start({kAnn, kBob});
    // Scripted ahead of the retrieval or deletion because the check runs first, while the menu is
    // still open.
    ScriptCheck(c.rebuilt, true);
    if (c.bActs && c.nCommand == kCmdFirstOpen) ScriptRetrieve(1, kAnn);
    if (c.bActs && c.nCommand == kCmdFirstDelete) {
        // Ann is the first of the rebuilt list, so what remains is everything after her: {Ann,
        // Bob, Cyd} leaves {Bob, Cyd}.
        ScriptDelete(1, kAnn, true, {c.rebuilt.begin() + 1, c.rebuilt.end()});
    }
    m_platform.m_popupMenu.PickWith([this, &c](const std::vector<CMenuItem>&) {
        // Makes the check read all headers even if the number of messages is the same, as in the
        // case where another message replaces Ann and there are two before and after.
        Agent().Session().RequestRescan();
        Agent().Session().StartCheck();
        // The check has to end inside this callback, so that the list has changed by the time the
        // menu returns the chosen command.
        Agent().Session().WaitForChecks();
        return c.nCommand;
    });

    m_platform.m_tray.Click(1, c.click);
    FinishChecks();

    if (c.bActs) {
        const std::vector<std::string> expected =
            c.nCommand == kCmdFirstDelete ? std::vector<std::string>{kDeletedBox}
                                          : std::vector<std::string>{};
        EXPECT_EQ(Boxes(), expected);
        // An opening shows a window and no box, a deletion a box and no window.
        EXPECT_EQ(ReadWindows().size(), c.nCommand == kCmdFirstOpen ? 1u : 0u);
    } else {
        EXPECT_THAT(Boxes(), ElementsAre(kOutOfDateBox));
        EXPECT_THAT(ReadWindows(), IsEmpty());
    }
    ExpectWholeScriptPlayed();  // and nothing asked of the server beyond it
}

// In the replacement case Eve's message takes Ann's row with the same size, so comparing sizes
// alone would open the wrong message. New mail is added behind Ann and Bob, so row 0 stays valid
// and the command goes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleMenuTest,
    ::testing::Values(
        CStaleCase{"OpenAfterTheMessageWentElsewhere", TrayClick::Right, kCmdFirstOpen, {kBob}, false},
        CStaleCase{"DeleteAfterTheMessageWentElsewhere", TrayClick::Left, kCmdFirstDelete, {kBob}, false},
        CStaleCase{"OpenAfterAReplacementOfTheSameSize", TrayClick::Right, kCmdFirstOpen,
                   {CServerMessage{"eve@e.test", "Lunch", kAnn.nSize, "uid-eve"}, kBob}, false},
        CStaleCase{"OpenAfterNewMail", TrayClick::Right, kCmdFirstOpen, {kAnn, kBob, kCyd}, true},
        CStaleCase{"DeleteAfterNewMail", TrayClick::Left, kCmdFirstDelete, {kAnn, kBob, kCyd}, true}),
    [](const auto& info) { return info.param.pszName; });

}  // namespace
}  // namespace pelwick::test
