// pelwick: the tray program. It starts hidden, shows one icon per watched
// mailbox and runs until Exit, a signal or the end of the session.

#include <QApplication>
#include <QNetworkInformation>
#include <optional>
#include <string>
#include <vector>

#include "app/CPelwickApp.h"
#include "app/qt/CQtMainWindow.h"
#include "app/qt/CQtPlatform.h"
#include "app/qt/CSignalQuit.h"
#include "app/qt/CSplashWnd.h"
#include "config/qt/CQtProfileStore.h"
#include "tray/CMainFrame.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The main window is never shown and dialogs come and go: only Exit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(pelwick::CQtProfileStore::kApplication));
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    const std::string strProgramDir = QCoreApplication::applicationDirPath().toStdString();
    pelwick::CQtPlatform platform(strProgramDir);
    pelwick::CPelwickApp pelwickApp(platform.Services(), strProgramDir + "/sounds");
    pelwick::CSignalQuit signalQuit;
    if (const std::optional<int> nExitCode = pelwickApp.InitInstance(arguments)) return *nExitCode;

    pelwick::CQtMainWindow window(pelwickApp);
    // Exit from a tray menu or a message window ends the program from the
    // event loop, never inside the call of the agent that offered it.
    if (pelwick::CMainFrame* pFrame = pelwickApp.MainFrame()) {
        pFrame->SetExitHandler([&window] { window.RequestExit(); });
        platform.Windows().SetExitHandler([pFrame] { pFrame->PostExit(); });
        // Back on a network: poll soon rather than one whole interval later.
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            QObject::connect(QNetworkInformation::instance(),
                             &QNetworkInformation::reachabilityChanged, &window,
                             [pFrame](QNetworkInformation::Reachability reachability) {
                                 if (reachability == QNetworkInformation::Reachability::Online) {
                                     pFrame->OnNetworkChanged();
                                 }
                             });
        }
    }
    pelwick::CSplashWnd::EnableSplash(pelwickApp.ShowSplash());
    pelwick::CSplashWnd::ShowSplash();
    window.hide();  // it never showed: this only confirms it
    const int nResult = QApplication::exec();
    pelwickApp.Exit();  // the icons go, running checks are waited for
    return nResult;
}
