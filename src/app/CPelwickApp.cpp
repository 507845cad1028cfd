/*
 * Takes the program through its start: sounds first, then the main frame, then the choice whether
 * to show a splash. Each stage can end the start early, except the last.
 */
#include "app/CPelwickApp.h"

#include <algorithm>

#include "config/CProfileLayout.h"

namespace pelwick {

namespace {

// Switches that keep the splash away when they follow "/" or "-".
constexpr const char* kQuietSwitches[] = {"Embedding", "Automation"};

// The name must match exactly, case included, after a single "/" or "-". "/Embedding" matches,
// while "-" alone is too short and "--Embedding" leaves "-Embedding", which isn't in the list.
bool IsQuietSwitch(const std::string& strArgument) {
    if (strArgument.size() < 2 || (strArgument[0] != '/' && strArgument[0] != '-')) return false;
    const std::string strName = strArgument.substr(1);
    return std::any_of(std::begin(kQuietSwitches), std::end(kQuietSwitches),
                       [&](const char* pszSwitch) { return strName == pszSwitch; });
}

}  // namespace

CPelwickApp::CPelwickApp(const CPlatformServices& platform, std::string strSoundsFolder)
    : m_platform(platform),
      m_strSoundsFolder(std::move(strSoundsFolder)),
      m_soundEvents(platform.store, platform.diagnostics) {}

CPelwickApp::~CPelwickApp() = default;

// A returned number is the exit code with which the program should end at once; no value means
// that it should go on running.
std::optional<int> CPelwickApp::InitInstance(const std::vector<std::string>& arguments) {
    if (const int nExitCode = InstallSoundsOnFirstStart(); nExitCode != CSoundEvents::kInstalled) {
        return nExitCode;
    }
    m_pFrame = std::make_unique<CMainFrame>(m_platform, m_hostLocks, m_soundEvents);
    // The frame must be created before it is asked whether it is watching any mailbox.
    m_pFrame->OnCreate();
    // A program with no icon could not even be ended by its user.
    if (!m_pFrame->IsWatchingAny()) {
        m_pFrame.reset();
        return 0;
    }
    m_bShowSplash = WantsSplash(arguments);
    return std::nullopt;
}

int CPelwickApp::InstallSoundsOnFirstStart() {
    using L = CProfileLayout;
    if (m_platform.store.GetProfileInt(L::kGlobal, kSoundsInstalled, 0) == 1) {
        return CSoundEvents::kInstalled;
    }
    const int nExitCode = m_soundEvents.InstallSoundEvents(m_platform.dialogs, m_strSoundsFolder);
    // The mark is written only after success, so a start that failed or was broken off tries again
    // next time.
    if (nExitCode == CSoundEvents::kInstalled) {
        m_platform.store.WriteProfileInt(L::kGlobal, kSoundsInstalled, 1);
    }
    return nExitCode;
}

bool CPelwickApp::WantsSplash(const std::vector<std::string>& arguments) {
    // One quiet switch anywhere is enough to suppress the splash; with no arguments it is shown.
    return std::none_of(arguments.begin(), arguments.end(), IsQuietSwitch);
}

}  // namespace pelwick
