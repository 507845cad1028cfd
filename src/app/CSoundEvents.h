#pragma once

#include <ostream>
#include <string>

#include "platform/IProfileStore.h"
#include "platform/IUserInterface.h"

namespace pelwick {

class CSoundWorker;

// The user's sound events: a table in the profile from event to label and
// sound file, which the user may point at other files, and the playing of
// an event's file. Profile access, so user-interface thread only.
class CSoundEvents {
public:
    static constexpr char kSection[] = "Sounds";
    // The application's entry, holding its name as sound settings list it.
    static constexpr char kApplication[] = "Pelwick";
    static constexpr char kNewMail[] = "NewMail";
    static constexpr char kMailReminder[] = "MailReminder";
    // An event's key with this added names the event's sound file.
    static constexpr char kCurrentSuffix[] = ".current";
    // The program's own sounds, in the sounds folder beside it.
    static constexpr char kNewMailFile[] = "new-mail.wav";
    static constexpr char kMailReminderFile[] = "mail-reminder.wav";
    static constexpr int kInstalled = 0;

    CSoundEvents(IProfileStore& store, std::ostream& diagnostics)
        : m_store(store), m_diagnostics(diagnostics) {}

    // Writes the table with both events on the program's sounds in the
    // folder and tells the user so. kInstalled, or the exit code of the
    // write the store refused; nothing after that write is done.
    int InstallSoundEvents(IUserInterface& ui, const std::string& strSoundsFolder);
    // Reads the event's file anew and has it played to its end by the worker.
    void PlayEventSound(const std::string& strEvent, CSoundWorker& sounds);

private:
    IProfileStore& m_store;
    std::ostream& m_diagnostics;
};

}  // namespace pelwick
