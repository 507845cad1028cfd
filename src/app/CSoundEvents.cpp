#include "app/CSoundEvents.h"

#include "tray/CSoundWorker.h"

namespace pelwick {

namespace {

// Read back for an event the table has no file for: no file name is a
// lone line break, so it cannot be mistaken for one (not even the empty
// name, which plays the default sound).
constexpr char kNoEntry[] = "\n";

constexpr char kInstallCaption[] = "Pelwick install message";
constexpr char kInstallDone[] = "Control Panel Sounds have been setup";

struct CInstallStep {
    std::string strKey;
    std::string strValue;
    const char* pszFailure;
    int nExitCode;
};

std::string CurrentKey(const std::string& strEvent) {
    return strEvent + CSoundEvents::kCurrentSuffix;
}

}  // namespace

int CSoundEvents::InstallSoundEvents(IUserInterface& ui, const std::string& strSoundsFolder) {
    const std::string strFolder = strSoundsFolder + "/";
    // The reminder's steps keep the new-mail texts; their exit codes tell them apart.
    const CInstallStep steps[] = {
        {kApplication, "Pelwick", "Error setting Pelwick value\n", 3},
        {kNewMail, "New Mail Received", "Error setting NewMail value\n", 5},
        {CurrentKey(kNewMail), strFolder + kNewMailFile, "Error setting NewMail .current value\n",
         7},
        {kMailReminder, "Mail Reminder", "Error setting NewMail value\n", 9},
        {CurrentKey(kMailReminder), strFolder + kMailReminderFile,
         "Error setting NewMail .current value\n", 11},
    };
    for (const CInstallStep& step : steps) {
        if (!m_store.WriteProfileString(kSection, step.strKey, step.strValue)) {
            m_diagnostics << step.pszFailure;
            return step.nExitCode;
        }
    }
    // Either button goes on with the start.
    (void)ui.MessageBox(kInstallDone, kInstallCaption, MessageButtons::OkCancel, MessageIcon::None);
    return kInstalled;
}

void CSoundEvents::PlayEventSound(const std::string& strEvent, CSoundWorker& sounds) {
    const std::string strFile = m_store.GetProfileString(kSection, CurrentKey(strEvent), kNoEntry);
    if (strFile == kNoEntry) {
        m_diagnostics << "Error opening registry key\n";
        return;
    }
    sounds.Play(strFile);
}

}  // namespace pelwick
