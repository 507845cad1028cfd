/*
 * Gives the About dialog a parent and the program a deferred way out of its event loop.
 */
#include "app/qt/CQtMainWindow.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/CPelwickApp.h"
#include "app/qt/CAboutDialog.h"
#include "tray/CMainFrame.h"
#include "tray/TrayMessages.h"

namespace pelwick {

CQtMainWindow::CQtMainWindow(CPelwickApp& app) : m_app(app) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
}

void CQtMainWindow::ShowAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

void CQtMainWindow::RequestExit() {
    // The window is the timer's context, so the call is dropped if the window goes first.
    QTimer::singleShot(0, this, [this] {
        m_app.Exit();
        QCoreApplication::quit();
    });
}

}  // namespace pelwick
