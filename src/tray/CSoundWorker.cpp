/*
 * Passes sound files through a short queue to one worker thread. Play adds an entry and wakes Run,
 * which plays the file and posts the outcome to the user-interface thread. The worker and
 * WaitUntilIdle share one condition variable, so changes wake all waiters.
 */
#include "tray/CSoundWorker.h"

#include <algorithm>

namespace pelwick {

CSoundWorker::CSoundWorker(ISoundPlayer& player, IUiThread& ui, std::ostream& diagnostics)
    : m_player(player), m_ui(ui), m_diagnostics(diagnostics), m_thread([this] { Run(); }) {}

CSoundWorker::~CSoundWorker() {
    {
        std::lock_guard guard(m_guard);
        m_bStopping = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

bool CSoundWorker::Play(const std::string& strPath) {
    {
        std::lock_guard guard(m_guard);
        // The sound now playing has left the queue already, so the same file can wait once behind
        // itself.
        if (m_waiting.size() >= kMaxWaiting ||
            std::find(m_waiting.begin(), m_waiting.end(), strPath) != m_waiting.end()) {
            return false;
        }
        m_waiting.push_back(strPath);
    }
    m_changed.notify_all();
    return true;
}

bool CSoundWorker::WaitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_guard);
    return m_changed.wait_for(lock, limit, [this] { return m_waiting.empty() && !m_bPlaying; });
}

void CSoundWorker::Run() {
    const std::weak_ptr<int> alive = m_pAlive;
    std::unique_lock lock(m_guard);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStopping || !m_waiting.empty(); });
        if (m_bStopping) return;
        const std::string strPath = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Set under the same lock as the removal, or WaitUntilIdle could see an empty queue and
        // report idle just before the sound starts.
        m_bPlaying = true;
        lock.unlock();

        // Played without the lock, so that Play can queue or refuse a file at once meanwhile.
        const bool bPlayed = m_player.PlayFile(strPath);
        m_ui.Post([this, alive, bPlayed] {
            if (!alive.expired()) Report(bPlayed);
        });

        lock.lock();
        m_bPlaying = false;
        m_changed.notify_all();
    }
}

void CSoundWorker::Report(bool bPlayed) {
    m_diagnostics << (bPlayed ? "Play successful\n" : "Error in play\n");
    // A file that cannot be played still gives the desktop's default sound.
    if (!bPlayed) m_player.Beep(BeepKind::Default);
}

}  // namespace pelwick
