#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "fakes/CFakePasswordProtector.h"
#include "fakes/CGatedSocketFactory.h"
#include "fakes/CInProcessNamedMutex.h"
#include "fakes/CManualUiThread.h"
#include "fakes/CManualWallClock.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CRecordingMessageWindows.h"
#include "fakes/CRecordingPause.h"
#include "fakes/CRecordingSoundPlayer.h"
#include "fakes/CRecordingTrayShell.h"
#include "fakes/CRoutingSocketFactory.h"
#include "fakes/CScriptedPopupMenu.h"
#include "fakes/CScriptedUserInterface.h"
#include "tray/CPlatformServices.h"

namespace pelwick::test {

// Every platform part of the tray program as a fake, made on the test's
// thread, which is the user-interface thread. Mailbox n lives on the
// scripted server HostOf(n); its scripts must be written before a check
// of it starts.
class CFakePlatform {
public:
    static constexpr char kUsername[] = "user";
    static constexpr char kPassword[] = "pw";
    static constexpr unsigned kPort = 110;
    static std::string HostOf(int nMailbox);

    CPlatformServices Services();
    // The same without the popup menu and the message windows.
    CPlatformServices ServicesWithoutMenus();

    // An active mailbox section for the test's user on HostOf(n), its
    // number noted in nUsers. Other values may be seeded after.
    void SeedMailbox(int nMailbox, const std::string& strName);
    CScriptedServer& Server(int nMailbox);

    // One check of mailbox n that finds nCount messages. bScan: the worker
    // scans them (the first check of a session, or a changed count).
    void ScriptCheck(int nMailbox, int nCount, bool bScan);
    // A check whose connection is refused.
    void ScriptRefusedConnect(int nMailbox);

    // What the fakes noted as wrong: calls on the wrong thread, changes to
    // icons the tray does not hold, scripts not followed, clients held too long.
    std::vector<std::string> Faults();

    CManualUiThread m_ui;
    CManualWallClock m_wallClock{m_ui};
    CMemoryProfileStore m_store;
    CFakePasswordProtector m_protector;
    CRoutingSocketFactory m_routing;
    CGatedSocketFactory m_sockets{m_routing};
    CRecordingPause m_pause;
    CRecordingTrayShell m_tray{m_ui};
    CScriptedUserInterface m_dialogs;
    CRecordingSoundPlayer m_player{m_ui};
    CInProcessNamedMutex m_availMutex;
    std::ostringstream m_diagnostics;
    CScriptedPopupMenu m_popupMenu{m_ui};
    CRecordingMessageWindows m_windows{m_ui};

private:
    std::vector<int> m_mailboxes;  // those with a server
};

}  // namespace pelwick::test
