#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fakes/CManualUiThread.h"
#include "platform/ISoundPlayer.h"

namespace pelwick::test {

// Records "play <path>" and "beep Default|Exclamation|Information" in order.
// PlayFile on the user-interface thread (where it would freeze the tray)
// and Beep off it are violations of the CManualUiThread. A play may be
// held until the test releases it, as a long sound would keep it.
class CRecordingSoundPlayer : public ISoundPlayer {
public:
    // Longest a held play waits for its release.
    static constexpr std::chrono::seconds kMaxHold{10};

    explicit CRecordingSoundPlayer(CManualUiThread& ui) : m_ui(ui) {}

    bool PlayFile(const std::string& strPath) override;
    void Beep(BeepKind kind) override;

    // PlayFile fails for this path (the empty path always fails).
    void SetUnplayable(const std::string& strPath);
    // Plays wait until Release.
    void Hold();
    void Release();

    std::vector<std::string> Calls() const;
    // Waits, bounded, until this many calls were made.
    bool WaitForCalls(std::size_t nCount, std::chrono::milliseconds limit = kMaxHold);

private:
    void Record(std::string strCall);

    CManualUiThread& m_ui;
    mutable std::mutex m_guard;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::set<std::string> m_unplayable;
    bool m_bHeld = false;
};

}  // namespace pelwick::test
