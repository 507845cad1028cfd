/*
 * Creates the message windows and keeps a list of them without owning them in the usual way: a
 * window deletes itself on closing, and its QPointer in the list turns null. The opening paths end
 * in Show, which drops the null entries, adds the new window and brings it to the front. The
 * windows hold a reference to this object for dialogs, printing and exit, so it must outlive them.
 */
#include "windows/qt/CQtMessageWindows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

#include "mail/ServerText.h"
#include "tray/TrayMessages.h"
#include "windows/CPelwickDoc.h"
#include "windows/qt/CComposeWindow.h"
#include "windows/qt/CPelwickReadMessageWindow.h"

namespace pelwick {

namespace {

constexpr char kNewCaption[] = "New";

}  // namespace

CQtMessageWindows::CQtMessageWindows(IUserInterface& dialogs) : m_dialogs(dialogs) {}

CQtMessageWindows::~CQtMessageWindows() {
    // A closed window's pointer is null, and deleting null does nothing. Deleting sends no close
    // event, so no window asks about edits or calls its document's OnClosed. This runs before the
    // members are destroyed, while the windows may still use them.
    for (const QPointer<CMessageFrame>& pWindow : m_windows) delete pWindow.data();
}

bool CQtMessageWindows::OpenReadWindow(std::uint64_t nDocumentId, const CMailMessage& message,
                                       const std::string& strTitle, IMessageActions& actions) {
    return Show(new CPelwickReadMessageWindow(*this, actions, nDocumentId, message, strTitle));
}

bool CQtMessageWindows::OpenComposeWindow(const CMailMessage& start, IMessageActions& actions) {
    return Show(new CComposeWindow(*this, actions, start));
}

bool CQtMessageWindows::OpenFile(const std::string& strPath, IMessageActions& actions) {
    // A temporary document reads the file, so a failure is reported before any window exists. The
    // window gets a copy of the message and 0 as its number.
    CPelwickDoc doc;
    std::string strError;
    if (!doc.OpenFile(strPath, strError)) {
        Tell(strError);
        return false;
    }
    return OpenReadWindow(0, doc.GetMailMessage(), FileTitle(strPath), actions);
}

void CQtMessageWindows::OpenNewDocument(QWidget* pParent, IMessageActions& actions) {
    const QStringList names = {QString::fromLatin1(kNewReadName), QString::fromLatin1(kNewComposeName)};
    bool bPicked = false;
    // The list is not editable and starts at the first name, so the answer is one of the two
    // names; bPicked tells a cancel apart.
    const QString strPicked = QInputDialog::getItem(pParent, QString::fromLatin1(kNewCaption),
                                                    QString::fromLatin1(kNewCaption), names, 0, false, &bPicked);
    if (!bPicked) return;
    // The choice comes back as its shown text, so the two names must differ.
    OpenEmpty(strPicked == names[0] ? NewKind::Read : NewKind::Compose, actions);
}

void CQtMessageWindows::OpenEmpty(NewKind kind, IMessageActions& actions) {
    if (kind == NewKind::Read) {
        OpenReadWindow(0, CMailMessage(), std::string(), actions);
    } else {
        OpenComposeWindow(CMailMessage(), actions);
    }
}

void CQtMessageWindows::Exit() const {
    if (m_fnExit) {
        m_fnExit();
    } else {
        QCoreApplication::quit();
    }
}

void CQtMessageWindows::Tell(const std::string& strText) const {
    (void)m_dialogs.MessageBox(strText, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

QPrinter& CQtMessageWindows::Printer() {
    // Made once and then kept, so settings chosen in one window hold for the others until the
    // program ends.
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    return *m_pPrinter;
}

std::vector<CMessageFrame*> CQtMessageWindows::OpenWindows() const {
    std::vector<CMessageFrame*> open;
    for (const QPointer<CMessageFrame>& pWindow : m_windows) {
        if (pWindow) open.push_back(pWindow.data());
    }
    return open;
}

QString CQtMessageWindows::FileFilter() { return QString::fromLatin1(CPelwickDoc::kFileFilter); }

// Drops the first character, so ".pwk" becomes "pwk".
QString CQtMessageWindows::FileSuffix() { return QString::fromLatin1(CPelwickDoc::kFileExtension).mid(1); }

std::string CQtMessageWindows::FileTitle(const std::string& strPath) {
    // Takes the last part of the path with its extension, so "mail/a.pwk" gives "a.pwk", and makes
    // it fit for display because a file name can hold odd characters.
    return MakeDisplaySafe(QFileInfo(QString::fromStdString(strPath)).fileName().toStdString());
}

QToolBar* CQtMessageWindows::AddMessageBar(QMainWindow& window) {
    auto* pBar = new QToolBar(&window);
    pBar->setObjectName(QStringLiteral("messageBar"));
    pBar->setAllowedAreas(Qt::AllToolBarAreas);
    pBar->setFloatable(true);
    pBar->setMovable(true);
    window.addToolBar(Qt::TopToolBarArea, pBar);
    return pBar;
}

// The button has no parent yet; the caller must add it to a layout or a bar, which gives it an
// owner.
QPushButton* CQtMessageWindows::NewButton(const char* pszText, const char* pszName) {
    auto* pButton = new QPushButton(QString::fromLatin1(pszText));
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setAutoDefault(false);
    return pButton;
}

bool CQtMessageWindows::Show(CMessageFrame* pWindow) {
    // Closed windows have deleted themselves.
    std::erase_if(m_windows, [](const QPointer<CMessageFrame>& pOpen) { return pOpen.isNull(); });
    // Adding at the end keeps the list in order of opening, which OpenWindows relies on.
    m_windows.emplace_back(pWindow);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    return true;
}

}  // namespace pelwick
