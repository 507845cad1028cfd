/*
 * Exercises the message windows through their menu actions: what each menu holds, which items are
 * available, and what editing, saving, opening, printing and exiting do. Windows are opened
 * through the fixture's window manager object and picked up as the newest one. A command that
 * shows a modal dialog blocks until it closes, so a CModalAnswerer with the wanted reply has to be
 * in place before the command is triggered. Files go to a temporary folder, while message boxes
 * and mailbox actions are recorded by the fixture for later checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "qt/CModalAnswerer.h"
#include "qt/MessageWindowFixture.h"
#include "windows/CPelwickDoc.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using C = CMessageFrame;

class MessageFrameTest : public MessageWindowFixture {
protected:
    CMessageFrame& OpenRead(std::uint64_t nDocument = 7) {
        // An EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(m_windows.OpenReadWindow(nDocument, Retrieved(), "Ann Lunch Mon", m_actions));
        return Newest();
    }
    CMessageFrame& OpenCompose() {
        EXPECT_TRUE(m_windows.OpenComposeWindow(CMailMessage(), m_actions));
        return Newest();
    }
    // Runs the command while a file dialog that will show gets the path.
    static bool TriggerWithFile(CMessageFrame& window, int nCommand, const QString& strPath) {
        // Must exist before the trigger below, which does not return while the dialog is open. The
        // path is captured by value.
        CModalAnswerer answerer([strPath](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            // A dialog of another kind is closed, or the test would hang. The comma with void()
            // lets the result of close() be dropped in a lambda that returns nothing.
            if (pDialog == nullptr) return pModal->close(), void();
            pDialog->selectFile(strPath);
            // QFileDialog makes accept() protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(pDialog, "accept");
        });
        window.Action(nCommand)->trigger();
        return answerer.Answered();
    }
    QTemporaryDir m_folder;
};

// Each menu as "Title: item | item | --- | ...".
std::vector<std::string> Describe(const QMenuBar& bar) {
    // Each item is followed by " |", the last one too, so a menu with Close and Exit would read
    // "&File: &Close | E&xit |". A shortcut appears after a tab when it is part of the item's
    // text.
    std::vector<std::string> menus;
    for (const QAction* pMenu : bar.actions()) {
        std::string strLine = pMenu->text().toStdString() + ":";
        for (const QAction* pItem : pMenu->menu()->actions())
            strLine += " " + (pItem->isSeparator() ? std::string("---") : pItem->text().toStdString()) + " |";
        menus.push_back(strLine);
    }
    return menus;
}

TEST_F(MessageFrameTest, BothKindsHaveTheSameMenuWithEveryItem) {
    // Both windows are open together, so the menus are compared with two kinds alive at once.
    for (CMessageFrame* pWindow : {&OpenRead(), &OpenCompose()}) {
        SCOPED_TRACE(pWindow->objectName().toStdString());
        EXPECT_THAT(
            Describe(*pWindow->menuBar()),
            ElementsAre("&File: &New\tCtrl+N | &Open...\tCtrl+O | &Close | &Save\tCtrl+S | Save &As... | --- | "
                        "&Print...\tCtrl+P | Print Pre&view | P&rint Setup... | --- | E&xit |",
                        "&Edit: &Undo\tCtrl+Z | --- | Cu&t\tCtrl+X | &Copy\tCtrl+C | &Paste\tCtrl+V |",
                        "&View: &Toolbar | &Status Bar | &Hide! |",
                        "Mail Message: &Delete Message | &New Message |",
                        "&Window: &New Window | &Cascade | &Tile | &Arrange Icons |",
                        "&Help: &Help Topics | --- | &About pelwick... |"));
    }
}

TEST_F(MessageFrameTest, OnlyWhatTheWindowHandlesIsAvailableAndComposeCannotPrint) {
    // One command with its expected state in a read window and in a compose window. Commands with
    // two false values are present in the menu but greyed in both.
    struct Case {
        int nCommand;
        bool bInRead;
        bool bInCompose;
    };
    const Case cases[] = {
        {C::kFileNew, true, true},         {C::kFileOpen, true, true},       {C::kFileClose, true, true},
        {C::kFileSave, true, true},        {C::kFileSaveAs, true, true},     {C::kPrint, true, false},
        {C::kPrintPreview, true, false},   {C::kPrintSetup, true, true},     {C::kAppExit, true, true},
        {C::kEditPaste, true, true},       {C::kViewStatusBar, true, true},  {C::kViewToolbar, false, false},
        {C::kHide, false, false},          {C::kDeleteMessage, false, false}, {C::kNewMessage, false, false},
        {C::kWindowNew, false, false},     {C::kWindowCascade, false, false}, {C::kWindowTile, false, false},
        {C::kWindowArrange, false, false}, {C::kHelpTopics, false, false},   {C::kAppAbout, true, true},
    };
    // Both references stay valid through the loop, as nothing here closes a window.
    CMessageFrame& read = OpenRead();
    CMessageFrame& compose = OpenCompose();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCommand);
        EXPECT_EQ(read.Action(c.nCommand)->isEnabled(), c.bInRead);
        EXPECT_EQ(compose.Action(c.nCommand)->isEnabled(), c.bInCompose);
    }
    EXPECT_FALSE(Find<QPushButton>(compose, "helpButton")->isEnabled());
}

TEST_F(MessageFrameTest, EditingItemsFollowTheSelectionAndTheUndoHistory) {
    CMessageFrame& window = OpenRead();
    auto* pView = Find<QPlainTextEdit>(window, "messageText");
    // A new window has no selection and no edit to take back, so all three items start greyed.
    for (int nCommand : {C::kEditUndo, C::kEditCut, C::kEditCopy}) EXPECT_FALSE(window.Action(nCommand)->isEnabled());
    pView->selectAll();
    EXPECT_TRUE(window.Action(C::kEditCut)->isEnabled());
    EXPECT_TRUE(window.Action(C::kEditCopy)->isEnabled());
    // Cutting the whole selected text gives the undo history its first entry, which the next step
    // takes back to restore the message.
    window.Action(C::kEditCut)->trigger();
    EXPECT_EQ(pView->toPlainText(), "");
    EXPECT_TRUE(window.Action(C::kEditUndo)->isEnabled());
    window.Action(C::kEditUndo)->trigger();
    EXPECT_THAT(pView->toPlainText().toStdString(), StartsWith("From: Ann"));
}

TEST_F(MessageFrameTest, TheStatusBarHasItsPanesAndTheViewMenuHidesIt) {
    CMessageFrame& window = OpenRead();
    std::vector<std::string> panes;
    for (const QLabel* pPane : window.statusBar()->findChildren<QLabel*>()) panes.push_back(pPane->text().toStdString());
    EXPECT_THAT(panes, ElementsAre("Ready", "CAP", "NUM", "SCRL"));
    QAction* pStatusBar = window.Action(C::kViewStatusBar);
    EXPECT_TRUE(pStatusBar->isChecked());
    // The item is a toggle: the first trigger hides the bar, the second shows it again.
    pStatusBar->trigger();
    EXPECT_FALSE(window.statusBar()->isVisible());
    pStatusBar->trigger();
    EXPECT_TRUE(window.statusBar()->isVisible());
}

TEST_F(MessageFrameTest, ASavedMessageOpensFromItsFileInAWindowWhoseDeleteOnlyCloses) {
    CMessageFrame& read = OpenRead();
    // Makes the window's text differ from the retrieved one, so the check on the reopened text can
    // tell the two apart.
    QTest::keyClicks(Find<QPlainTextEdit>(read, "messageText"), "edited ");
    // The name is given without an ending; the file is expected as lunch.pwk.
    ASSERT_TRUE(TriggerWithFile(read, C::kFileSaveAs, m_folder.filePath("lunch")));
    const QString strFile = m_folder.filePath("lunch.pwk");
    ASSERT_TRUE(QFile::exists(strFile));
    EXPECT_EQ(read.windowTitle(), "Pelwick - lunch.pwk");

    ASSERT_TRUE(TriggerWithFile(read, C::kFileOpen, strFile));
    // The window the file was opened from stays, so there are two.
    ASSERT_EQ(OpenCount(), 2u);
    // A QPointer turns null when its window is destroyed, so it can still be asked after the
    // delete button has closed the window; a plain reference would dangle.
    QPointer<CMessageFrame> pOpened = &Newest();
    EXPECT_TRUE(pOpened->isWindow());
    EXPECT_TRUE(pOpened->isVisible());
    EXPECT_EQ(pOpened->windowTitle(), "Pelwick - lunch.pwk");
    EXPECT_EQ(Field(*pOpened, "subject"), "Lunch");
    // The text as retrieved: an edit reaches only the file's rich text.
    EXPECT_EQ(Find<QPlainTextEdit>(*pOpened, "messageText")->toPlainText(),
              "From: Ann <ann@example.org>\nSubject: Lunch\n\nAt noon?\nAnn\n");
    Find<QPushButton>(*pOpened, "deleteButton")->click();
    EXPECT_TRUE(IsGone(pOpened));
    // Delete on this window reached no mailbox action and, as the next line checks, raised no
    // question.
    EXPECT_THAT(m_actions.Calls(), IsEmpty());
    EXPECT_THAT(m_dialogs.Boxes(), IsEmpty());
}

TEST_F(MessageFrameTest, SaveWritesAgainToTheFileItCameFrom) {
    CMessageFrame& read = OpenRead();
    const QString strFile = m_folder.filePath("kept.pwk");
    ASSERT_TRUE(TriggerWithFile(read, C::kFileSaveAs, strFile));
    // With the file removed, its return after Save proves a fresh write; otherwise the old copy
    // would satisfy the check.
    ASSERT_TRUE(QFile::remove(strFile));
    // Save should need no dialog. If one does appear it is closed, so the test fails on the
    // Answered check instead of hanging.
    CModalAnswerer noDialog([](QWidget* pModal) { pModal->close(); });
    read.Action(C::kFileSave)->trigger();
    EXPECT_FALSE(noDialog.Answered());
    EXPECT_TRUE(QFile::exists(strFile));
}

TEST_F(MessageFrameTest, AFileThatCannotBeReadIsReportedAndOpensNothing) {
    const QString strFile = m_folder.filePath("cut.pwk");
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x05To: a");  // a length that runs past the end
    file.close();
    EXPECT_FALSE(m_windows.OpenFile(strFile.toStdString(), m_actions));
    EXPECT_EQ(OpenCount(), 0u);
    ASSERT_EQ(m_dialogs.Boxes().size(), 1u);
    // Only the start is compared, which leaves room for details after the fixed text.
    EXPECT_THAT(m_dialogs.Boxes()[0].strText, StartsWith(CPelwickDoc::kOpenFailed));
    EXPECT_EQ(m_dialogs.Boxes()[0].strCaption, "pelwick");
}

TEST_F(MessageFrameTest, FileNewOffersBothKindsAndOpensThePickedOneEmpty) {
    // Pairs the entry picked in the list with the object name of the window it must open.
    const std::pair<const char*, const char*> picks[] = {{"Pelwick", "readWindow"},
                                                         {"New Mail Message", "composeWindow"}};
    for (const auto& [pszPick, pszKind] : picks) {
        SCOPED_TRACE(pszPick);
        CMessageFrame& window = OpenRead();
        QStringList offered;
        CModalAnswerer answerer([&offered, pszPick](QWidget* pModal) {
            auto* pDialog = qobject_cast<QInputDialog*>(pModal);
            if (pDialog == nullptr) return pModal->close(), void();
            offered = pDialog->comboBoxItems();
            // In an input dialog with a list, setting the text value selects the matching entry,
            // which accept() then returns.
            pDialog->setTextValue(QString::fromLatin1(pszPick));
            pDialog->accept();
        });
        // Windows from earlier rounds stay open, so the count is compared with its value just
        // before the command.
        const std::size_t nBefore = OpenCount();
        window.Action(C::kFileNew)->trigger();
        ASSERT_TRUE(answerer.Answered());
        EXPECT_EQ(offered, (QStringList{"Pelwick", "New Mail Message"}));
        ASSERT_EQ(OpenCount(), nBefore + 1);
        CMessageFrame& opened = Newest();
        EXPECT_EQ(opened.objectName(), pszKind);
        EXPECT_EQ(Field(opened, "subject"), "");
        EXPECT_EQ(Find<QPlainTextEdit>(opened, "messageText")->toPlainText(), "");
    }
    // The last round opened a compose window; its sender shows just the address brackets with
    // nothing inside.
    EXPECT_EQ(Field(Newest(), "from"), "<>");
}

TEST_F(MessageFrameTest, ExitInAWindowEndsTheProgram) {
    OpenCompose().Action(C::kAppExit)->trigger();
    // The fixture counts exit requests instead of ending the test process.
    EXPECT_EQ(m_nExits, 1);
}

TEST_F(MessageFrameTest, PrintPrintsTheTextThroughTheDialog) {
    CMessageFrame& read = OpenRead();
    const QString strPdf = m_folder.filePath("printed.pdf");
    // Output is directed to a PDF file before the dialog opens, so the test needs no printer and
    // leaves something to inspect.
    m_windows.Printer().setOutputFormat(QPrinter::PdfFormat);
    m_windows.Printer().setOutputFileName(strPdf);
    CModalAnswerer answerer([](QWidget* pModal) {
        auto* pDialog = qobject_cast<QPrintDialog*>(pModal);
        if (pDialog == nullptr) return pModal->close(), void();
        // Accepting without changes keeps the PDF settings made above.
        pDialog->accept();
    });
    read.Action(C::kPrint)->trigger();
    ASSERT_TRUE(answerer.Answered());
    QFile pdf(strPdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with these five characters, so this tells a written document from an empty
    // or foreign file.
    EXPECT_THAT(pdf.read(5).toStdString(), "%PDF-");
}

TEST_F(MessageFrameTest, PrintPreviewDrawsTheTextsPages) {
    CMessageFrame& read = OpenRead();
    int nPages = 0;
    CModalAnswerer answerer([&nPages](QWidget* pModal) {
        if (qobject_cast<QPrintPreviewDialog*>(pModal) != nullptr) {
            // Pages are counted while the preview is still open, since its widgets may not outlive
            // the dialog. If another dialog came up, the count would stay 0 and fail the check.
            nPages = pModal->findChild<QPrintPreviewWidget*>()->pageCount();
        }
        // Closed in either case, because the trigger below waits for it.
        pModal->close();
    });
    read.Action(C::kPrintPreview)->trigger();
    ASSERT_TRUE(answerer.Answered());
    EXPECT_EQ(nPages, 1);
}

}  // namespace
}  // namespace pelwick::test
