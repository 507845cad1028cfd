#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CSoundEvents.h"
#include "mail/CHostLockMap.h"
#include "tray/CMainFrame.h"
#include "tray/CPlatformServices.h"

namespace pelwick {

// The tray program's start-up and end, and the texts of its About and
// introduction dialogs. User-interface thread only.
class CPelwickApp {
public:
    static constexpr char kAboutCaption[] = "About pelwick";
    static constexpr char kAboutVersion[] = "pelwick Version 1.0 b1";
    static constexpr char kAboutSecondLine[] =
        "Watches your POP3 mailboxes from the notification area.";
    static constexpr char kIntroCaption[] = "Pelwick - Quick Introduction";
    static constexpr char kIntroReady[] =
        "Pelwick is now ready to run.  It will place an icon in the taskbar area (near the "
        "clock) and will check your mail for the first time.  If you have mail, it will "
        "change the icon and play a sound to announce it.";
    static constexpr char kIntroMore[] =
        "You can read more about Pelwick by clicking the left button of the mouse on the "
        "tray icon and selecting Pelwick Help from the popup menu that appears.";
    // Global value set once the user's sound events are installed: the
    // first start of the program for a user is the one that finds it unset.
    static constexpr char kSoundsInstalled[] = "SoundsInstalled";

    // The sounds folder holds the program's own sound files.
    CPelwickApp(const CPlatformServices& platform, std::string strSoundsFolder);
    ~CPelwickApp();
    CPelwickApp(const CPelwickApp&) = delete;
    CPelwickApp& operator=(const CPelwickApp&) = delete;

    // The start-up, given the command line without the program name.
    // Nothing: the program goes on to its event loop. A value: it ends with
    // that exit code (sound events that could not be installed; or no
    // mailbox to watch, when the first settings dialog was cancelled).
    std::optional<int> InitInstance(const std::vector<std::string>& arguments);
    // Whether the splash shows, as the command line decided.
    bool ShowSplash() const { return m_bShowSplash; }
    static bool WantsSplash(const std::vector<std::string>& arguments);

    CMainFrame* MainFrame() { return m_pFrame.get(); }
    CHostLockMap& HostLocks() { return m_hostLocks; }
    // Ends the program's work: icons removed, checks waited for.
    void Exit() { m_pFrame.reset(); }

private:
    int InstallSoundsOnFirstStart();

    CPlatformServices m_platform;
    std::string m_strSoundsFolder;
    CHostLockMap m_hostLocks;
    CSoundEvents m_soundEvents;
    std::unique_ptr<CMainFrame> m_pFrame;  // after the locks: its checks use them
    bool m_bShowSplash = true;
};

}  // namespace pelwick
