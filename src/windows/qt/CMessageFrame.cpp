/*
 * Builds the menus, status bar and shared commands of a message window and decides whether it may
 * close. Menu items are made disabled from a table and stored by command number; Handle then looks
 * one up, enables it and connects its handler, so the menus must be built before any Handle call,
 * including those of derived windows. Closing passes through closeEvent, which copies the widgets'
 * edit state into the document and asks MayCloseEdited if the document counts as modified. Saving
 * goes through WriteTo, which clears the edit state and takes the new path and title only on
 * success.
 */
#include "windows/qt/CMessageFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QStatusBar>

#include "app/qt/CAboutDialog.h"
#include "windows/qt/CPelwickView.h"
#include "windows/qt/CQtMessageWindows.h"

namespace pelwick {

namespace {

struct MenuEntry {
    int nCommand;  // 0: a separator
    const char* pText;
    const char* pShortcut = nullptr;
    const char* pPrompt = nullptr;  // in the status bar while the item is highlighted
};

// The list only refers to its entries; they last because they are part of a static table.
struct MenuColumn {
    const char* pTitle;
    std::initializer_list<MenuEntry> entries;
};

using C = CMessageFrame;

// Text after the tab is only shown beside the item. A key works through the menu only when the
// third value is given as well, so the Edit items show their keys without claiming them from the
// view.
const MenuColumn kMenus[] = {
    {"&File",
     {{C::kFileNew, "&New\tCtrl+N", "Ctrl+N"},
      {C::kFileOpen, "&Open...\tCtrl+O", "Ctrl+O"},
      {C::kFileClose, "&Close"},
      {C::kFileSave, "&Save\tCtrl+S", "Ctrl+S"},
      {C::kFileSaveAs, "Save &As..."},
      {0, nullptr},
      {C::kPrint, "&Print...\tCtrl+P", "Ctrl+P"},
      {C::kPrintPreview, "Print Pre&view"},
      {C::kPrintSetup, "P&rint Setup..."},
      {0, nullptr},
      {C::kAppExit, "E&xit"}}},
    // The text view answers its own editing keys.
    {"&Edit",
     {{C::kEditUndo, "&Undo\tCtrl+Z"},
      {0, nullptr},
      {C::kEditCut, "Cu&t\tCtrl+X"},
      {C::kEditCopy, "&Copy\tCtrl+C"},
      {C::kEditPaste, "&Paste\tCtrl+V"}}},
    {"&View",
     {{C::kViewToolbar, "&Toolbar"},
      {C::kViewStatusBar, "&Status Bar"},
      {C::kHide, "&Hide!", nullptr, "Hide the mail window"}}},
    {"Mail Message",
     {{C::kDeleteMessage, "&Delete Message", nullptr, "Delete this mail message"},
      {C::kNewMessage, "&New Message", nullptr, "Compose a New Mail Message"}}},
    {"&Window",
     {{C::kWindowNew, "&New Window"},
      {C::kWindowCascade, "&Cascade"},
      {C::kWindowTile, "&Tile"},
      {C::kWindowArrange, "&Arrange Icons"}}},
    {"&Help", {{C::kHelpTopics, "&Help Topics"}, {0, nullptr}, {C::kAppAbout, "&About pelwick..."}}},
};

constexpr char kIdleMessage[] = "Ready";
constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 480;
constexpr const char* kKeyIndicators[] = {"CAP", "NUM", "SCRL"};

}  // namespace

CMessageFrame::CMessageFrame(CQtMessageWindows& windows, IMessageActions& actions, CPelwickView* pView,
                             const char* pszFrameTitle)
    : m_windows(windows), m_actions(actions), m_pView(pView), m_pszFrameTitle(pszFrameTitle) {
    // An accepted close deletes the window, so windows are created with new, and CQtMessageWindows
    // follows them through QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kInitialWidth, kInitialHeight);
    setCentralWidget(m_pView);
    // The document has stopped counting edits: the window goes unasked.
    m_doc.SetCloseHandler([this] {
        // closeEvent reads the widgets' flags again through IsEdited, so they are cleared first;
        // otherwise the user would be asked after all. The call is virtual and reaches a derived
        // window's own fields too.
        MarkUnedited();
        close();
    });
    BuildMenus();
    BuildStatusBar();
    WireEditCommands();
    HandleSharedCommands();
}

// Uses find because operator[] would add a null entry for an unknown number.
QAction* CMessageFrame::Action(int nCommand) const {
    const auto it = m_commands.find(nCommand);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMessageFrame::BuildMenus() {
    for (const MenuColumn& column : kMenus) {
        QMenu* pMenu = menuBar()->addMenu(QString::fromLatin1(column.pTitle));
        for (const MenuEntry& entry : column.entries) {
            // A separator has a null text, so it must be dealt with before the text is used.
            if (entry.nCommand == 0) {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction = pMenu->addAction(QString::fromLatin1(entry.pText));
            if (entry.pShortcut != nullptr) pAction->setShortcut(QKeySequence(QString::fromLatin1(entry.pShortcut)));
            if (entry.pPrompt != nullptr) pAction->setStatusTip(QString::fromLatin1(entry.pPrompt));
            // A disabled action ignores its shortcut too, so a command without a handler does
            // nothing by key either.
            pAction->setEnabled(false);
            m_commands[entry.nCommand] = pAction;
        }
    }
}

void CMessageFrame::BuildStatusBar() {
    m_pMessagePane = new QLabel(QString::fromLatin1(kIdleMessage));
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    // The stretch of 1 gives this pane the spare width. Qt hides it while a menu prompt shows and
    // brings it back afterwards with its text unchanged; the permanent panes stay visible
    // throughout.
    statusBar()->addWidget(m_pMessagePane, 1);
    // Qt tells nothing of the lock keys' state: the panes stay as when off.
    for (const char* pIndicator : kKeyIndicators) {
        auto* pPane = new QLabel(QString::fromLatin1(pIndicator));
        pPane->setEnabled(false);
        statusBar()->addPermanentWidget(pPane);
    }
}

// The number must be in kMenus, since the looked-up action is used without a null check. A second
// call for the same number adds a handler and leaves the first one connected. The connection ends
// with the window.
void CMessageFrame::Handle(int nCommand, std::function<void()> fnHandler) {
    QAction* pAction = Action(nCommand);
    pAction->setEnabled(true);
    connect(pAction, &QAction::triggered, this, [fnHandler = std::move(fnHandler)] { fnHandler(); });
}

void CMessageFrame::WireEditCommands() {
    Handle(kEditUndo, [this] { m_pView->undo(); });
    Handle(kEditCut, [this] { m_pView->cut(); });
    Handle(kEditCopy, [this] { m_pView->copy(); });
    Handle(kEditPaste, [this] { m_pView->paste(); });
    // Available only when they would do something, as in any editor.
    Action(kEditUndo)->setEnabled(false);
    Action(kEditCut)->setEnabled(false);
    Action(kEditCopy)->setEnabled(false);
    // The view's signals carry the new state and drive the items from here on. This works only
    // after Handle, which enables an item at once; Paste has no signal connected and stays
    // enabled.
    connect(m_pView, &QPlainTextEdit::undoAvailable, Action(kEditUndo), &QAction::setEnabled);
    connect(m_pView, &QPlainTextEdit::copyAvailable, Action(kEditCut), &QAction::setEnabled);
    connect(m_pView, &QPlainTextEdit::copyAvailable, Action(kEditCopy), &QAction::setEnabled);
}

void CMessageFrame::HandleSharedCommands() {
    Handle(kFileNew, [this] { OnFileNew(); });
    Handle(kFileOpen, [this] { OnFileOpen(); });
    Handle(kFileClose, [this] { close(); });
    Handle(kFileSave, [this] { SaveDocument(); });
    Handle(kFileSaveAs, [this] { OnFileSaveAs(); });
    Handle(kPrintSetup, [this] { OnPrintSetup(); });
    Handle(kAppExit, [this] { m_windows.Exit(); });
    Handle(kAppAbout, [this] { OnAbout(); });
    // Wired without Handle because the slot needs the checked state that toggled carries. The item
    // is checked before the connection is made, so starting up does not call setVisible.
    QAction* pStatusBar = Action(kViewStatusBar);
    pStatusBar->setCheckable(true);
    pStatusBar->setChecked(true);
    pStatusBar->setEnabled(true);
    connect(pStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);
}

// The caption is a copy of the document's title at this moment, so it has to be called again
// whenever the title changes.
void CMessageFrame::ShowCaption() {
    // Qt would take "[*]" for its modified mark; doubled it shows as itself.
    QString strCaption = QString::fromStdString(CPelwickDoc::Caption(m_pszFrameTitle, m_doc.GetTitle()));
    setWindowTitle(strCaption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void CMessageFrame::ShowStatus(const QString& strText) { m_pMessagePane->setText(strText); }

void CMessageFrame::ClearStatus() { m_pMessagePane->setText(QString::fromLatin1(kIdleMessage)); }

bool CMessageFrame::IsEdited() const { return m_pView->document()->isModified(); }

void CMessageFrame::MarkUnedited() { m_pView->document()->setModified(false); }

void CMessageFrame::closeEvent(QCloseEvent* pEvent) {
    // The document learns of edits only here, so its flag may be out of date while the window is
    // open.
    m_doc.SetModifiedFlag(IsEdited());
    if (m_doc.IsModified() && !MayCloseEdited()) {
        pEvent->ignore();
        return;
    }
    // Reached only when the window really goes; a close the user refuses has already returned and
    // tells the document nothing.
    m_doc.OnClosed();
    pEvent->accept();
}

void CMessageFrame::OnFileNew() { m_windows.OpenNewDocument(this, m_actions); }

void CMessageFrame::OnFileOpen() {
    const QString strPath = QFileDialog::getOpenFileName(this, QString(), QString(), m_windows.FileFilter());
    // A cancelled dialog gives an empty path. The file opens in a window of its own and leaves
    // this one as it is.
    if (!strPath.isEmpty()) m_windows.OpenFile(strPath.toStdString(), m_actions);
}

// The path is set only by WriteTo, so the first save in a window asks for a name, even when the
// window shows an opened file; later saves write to that path without asking.
bool CMessageFrame::SaveDocument() { return m_strPath.empty() ? OnFileSaveAs() : WriteTo(m_strPath); }

bool CMessageFrame::OnFileSaveAs() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(m_windows.FileFilter());
    // The suffix is added when the user types a name without one.
    dialog.setDefaultSuffix(m_windows.FileSuffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return WriteTo(dialog.selectedFiles().first().toStdString());
}

// On failure the reason is shown, and the edit state, path and title stay as they were, so the
// user can try again or choose another file.
bool CMessageFrame::WriteTo(const std::string& strPath) {
    std::string strError;
    if (!m_doc.SaveFile(strPath, m_pView->Text(), strError)) {
        m_windows.Tell(strError);
        return false;
    }
    MarkUnedited();
    m_strPath = strPath;
    TakeFileTitle(strPath);
    return true;
}

void CMessageFrame::TakeFileTitle(const std::string& strPath) {
    m_doc.SetTitle(CQtMessageWindows::FileTitle(strPath));
    ShowCaption();
}

void CMessageFrame::OnPrintSetup() {
    // The printer is the one shared by the message windows, so the page setup chosen here also
    // applies to printing from the others.
    QPageSetupDialog dialog(&m_windows.Printer(), this);
    dialog.exec();
}

void CMessageFrame::OnAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

}  // namespace pelwick
