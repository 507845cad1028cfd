#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/ISoundPlayer.h"
#include "platform/IUiThread.h"

namespace pelwick {

// Plays sound files to their end, one after another, on a thread of its
// own, so that the user-interface thread never waits for a sound. The
// outcome of each play comes back on the user-interface thread: a line for
// the diagnostics and, when the file could not be played, the default beep.
class CSoundWorker {
public:
    // Sounds waiting behind the one that plays: each lasts seconds, and a
    // longer queue would still ring long after the mail that caused it.
    static constexpr std::size_t kMaxWaiting = 3;

    CSoundWorker(ISoundPlayer& player, IUiThread& ui, std::ostream& diagnostics);
    // Drops the waiting sounds and waits for the one that plays to end.
    ~CSoundWorker();
    CSoundWorker(const CSoundWorker&) = delete;
    CSoundWorker& operator=(const CSoundWorker&) = delete;

    // Queues the file; false when it is dropped because the same file waits
    // already (two mailboxes announcing at once ring once) or the queue is full.
    bool Play(const std::string& strPath);
    // True once nothing plays or waits, within the limit.
    bool WaitUntilIdle(std::chrono::milliseconds limit);

private:
    void Run();
    void Report(bool bPlayed);

    ISoundPlayer& m_player;
    IUiThread& m_ui;
    std::ostream& m_diagnostics;
    // Reports posted to the user-interface thread run only while it lives.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);

    std::mutex m_guard;
    std::condition_variable m_changed;
    std::deque<std::string> m_waiting;
    bool m_bPlaying = false;
    bool m_bStopping = false;
    std::thread m_thread;  // last: it starts once everything above exists
};

}  // namespace pelwick
