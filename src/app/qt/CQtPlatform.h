#pragma once

#include <string>

#include "config/qt/CDesktopPasswordProtection.h"
#include "config/qt/CQtProfileStore.h"
#include "platform/posix/CPosixSocketFactory.h"
#include "platform/posix/CThreadPause.h"
#include "platform/qt/CCanberraSoundPlayer.h"
#include "platform/qt/CLockFileMutex.h"
#include "platform/qt/CQtUiThread.h"
#include "platform/qt/CQtPopupMenu.h"
#include "platform/qt/CQtUserInterface.h"
#include "windows/qt/CQtMessageWindows.h"
#include "tray/CPlatformServices.h"
#include "tray/qt/CQtTrayShell.h"

namespace pelwick {

// The real platform parts of the tray program, made on the user-interface
// thread after the QApplication. It must outlive the application object
// that uses its services: the agents remove their icons as they go.
class CQtPlatform {
public:
    // strProgramDir: where the program's help page lies.
    explicit CQtPlatform(const std::string& strProgramDir);
    CQtPlatform(const CQtPlatform&) = delete;
    CQtPlatform& operator=(const CQtPlatform&) = delete;

    CPlatformServices Services();
    CQtUserInterface& Dialogs() { return m_dialogs; }
    CQtMessageWindows& Windows() { return m_windows; }

private:
    CQtProfileStore m_store;
    CQtUserInterface m_dialogs;
    CQtPopupMenu m_popupMenu;
    CQtMessageWindows m_windows{m_dialogs};
    CDesktopPasswordProtection m_protector;
    CPosixSocketFactory m_sockets;
    CThreadPause m_pause;
    CQtUiThread m_ui;
    CQtTrayShell m_tray;
    CCanberraSoundPlayer m_player;
    CLockFileMutex m_availMutex;
};

}  // namespace pelwick
