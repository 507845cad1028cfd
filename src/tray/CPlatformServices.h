#pragma once

#include <ostream>

#include "platform/IMessageWindows.h"
#include "platform/INamedMutex.h"
#include "platform/IPasswordProtector.h"
#include "platform/IPause.h"
#include "platform/IPopupMenu.h"
#include "platform/IProfileStore.h"
#include "platform/ISocket.h"
#include "platform/ISoundPlayer.h"
#include "platform/ITrayShell.h"
#include "platform/IUiThread.h"
#include "platform/IUserInterface.h"
#include "platform/IWallClock.h"

namespace pelwick {

// The platform parts the tray program runs on: real ones in the program,
// fakes in tests. Each must outlive the application object.
struct CPlatformServices {
    ISocketFactory& sockets;
    IPause& pause;
    IProfileStore& store;
    IPasswordProtector& protector;
    ITrayShell& tray;
    IUiThread& ui;
    IUserInterface& dialogs;
    ISoundPlayer& player;
    INamedMutex& availMutex;  // the "PopBoxesAvail" lock
    // Diagnostics of the sound code; written on the user-interface thread.
    std::ostream& diagnostics;
    // The tray menus and the message windows. Without both the clicks reach
    // only a handler installed with CMailboxAgent::SetClickHandler.
    IPopupMenu* pPopupMenu = nullptr;
    IMessageWindows* pMessageWindows = nullptr;
    // Tells a poll timer that slept with the machine; null: the system's.
    IWallClock* pWallClock = nullptr;
};

}  // namespace pelwick
