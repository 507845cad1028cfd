/*
 * Each sound call is checked for its thread and logged. PlayFile then waits on m_changed while
 * Hold is in force, which lets a test keep a worker inside a play until Release. WaitForCalls
 * waits on the same condition variable for new log entries.
 */
#include "fakes/CRecordingSoundPlayer.h"

namespace pelwick::test {

namespace {

const char* KindName(BeepKind kind) {
    switch (kind) {
        case BeepKind::Default: return "Default";
        case BeepKind::Exclamation: return "Exclamation";
        case BeepKind::Information: return "Information";
    }
    return "?";
}

}  // namespace

bool CRecordingSoundPlayer::PlayFile(const std::string& strPath) {
    m_ui.CheckOffUiThread("PlayFile");
    // Logged before the wait, so a test can see that a held play has begun. Record locks m_guard
    // itself, so it must also come before the lock below.
    Record("play " + strPath);
    std::unique_lock lock(m_guard);
    // The result is ignored: a play held past kMaxHold goes on as if released.
    m_changed.wait_for(lock, kMaxHold, [this] { return !m_bHeld; });
    // Read after the wait, so a path made unplayable during the hold fails too.
    return !strPath.empty() && !m_unplayable.count(strPath);
}

void CRecordingSoundPlayer::Beep(BeepKind kind) {
    m_ui.CheckOnUiThread("Beep");
    Record(std::string("beep ") + KindName(kind));
}

void CRecordingSoundPlayer::Record(std::string strCall) {
    std::lock_guard guard(m_guard);
    m_calls.push_back(std::move(strCall));
    // Held plays and WaitForCalls share this variable, so waking just one could wake the wrong
    // waiter.
    m_changed.notify_all();
}

void CRecordingSoundPlayer::SetUnplayable(const std::string& strPath) {
    std::lock_guard guard(m_guard);
    m_unplayable.insert(strPath);
}

void CRecordingSoundPlayer::Hold() {
    std::lock_guard guard(m_guard);
    m_bHeld = true;
}

void CRecordingSoundPlayer::Release() {
    std::lock_guard guard(m_guard);
    m_bHeld = false;
    m_changed.notify_all();
}

std::vector<std::string> CRecordingSoundPlayer::Calls() const {
    std::lock_guard guard(m_guard);
    return m_calls;
}

bool CRecordingSoundPlayer::WaitForCalls(std::size_t nCount, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_guard);
    return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= nCount; });
}

}  // namespace pelwick::test
