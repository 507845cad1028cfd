#include "app/qt/CQtMainWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include "app/CPelwickApp.h"
#include "app/qt/CAboutDialog.h"
#include "tray/CMainFrame.h"
#include "tray/TrayMessages.h"

namespace pelwick {

CQtMainWindow::CQtMainWindow(CPelwickApp& app, IUserInterface& dialogs)
    : m_app(app), m_dialogs(dialogs) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    m_menu.addAction(QStringLiteral("Pelwick &Help"), [this] { m_dialogs.OpenHelp(); });
    m_menu.addAction(QString::fromLatin1(CPelwickApp::kAboutCaption), [this] { ShowAbout(); });
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("E&xit"), [this] { RequestExit(); });
}

void CQtMainWindow::AttachAgents() {
    CMainFrame* pFrame = m_app.MainFrame();
    if (pFrame == nullptr) return;
    for (std::size_t nSlot = 0; nSlot < pFrame->AgentCount(); ++nSlot) {
        if (CMailboxAgent* pAgent = pFrame->Agent(nSlot))
            pAgent->SetClickHandler([this](TrayClick click) { OnTrayClick(click); });
    }
}

void CQtMainWindow::ShowAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

void CQtMainWindow::RequestExit() {
    QTimer::singleShot(0, this, [this] {
        m_app.Exit();
        QCoreApplication::quit();
    });
}

void CQtMainWindow::OnTrayClick(TrayClick) { m_menu.popup(QCursor::pos()); }

}  // namespace pelwick
