#pragma once

#include <string>

namespace pelwick {

// Plain beeps of the desktop, for mailboxes that want no event sounds.
enum class BeepKind {
    Default,
    Exclamation,
    Information,  // the new-mail beep; the reminder is Default
};

// PlayFile is called on a sound worker thread, never on the user-interface
// thread; Beep only on the user-interface thread.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Plays the file and returns when it has ended; false when it could not
    // be played.
    virtual bool PlayFile(const std::string& strPath) = 0;
    virtual void Beep(BeepKind kind) = 0;
};

}  // namespace pelwick
