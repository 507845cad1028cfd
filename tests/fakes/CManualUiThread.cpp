/*
 * Posted calls and manual time are driven separately here. Post appends to a queue under the
 * mutex, and RunPending takes calls out one by one and runs them on its caller's thread. Timers
 * enter and leave m_timers through Register and Unregister; Advance asks NextDue for the earliest
 * one, sets the clock to its time and fires it. The clock and the timer list have no lock and so
 * belong to the user-interface thread.
 */
#include "fakes/CManualUiThread.h"

#include <algorithm>

#include "fakes/CManualTimer.h"

namespace pelwick::test {

CManualUiThread::CManualUiThread() : m_uiThread(std::this_thread::get_id()) {}

CManualUiThread::~CManualUiThread() = default;

void CManualUiThread::Post(std::function<void()> fnCall) {
    std::lock_guard guard(m_guard);
    m_posted.push_back(std::move(fnCall));
}

bool CManualUiThread::IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }

std::unique_ptr<ITimer> CManualUiThread::MakeTimer() {
    CheckOnUiThread("MakeTimer");
    return std::make_unique<CManualTimer>(*this);
}

int CManualUiThread::RunPending() {
    CheckOnUiThread("RunPending");
    int nRun = 0;
    for (; nRun < kMaxRuns; ++nRun) {
        std::function<void()> fnCall;
        {
            // The lock ends before the call runs: the call may Post, which locks the same
            // non-recursive mutex.
            std::lock_guard guard(m_guard);
            if (m_posted.empty()) break;
            fnCall = std::move(m_posted.front());
            m_posted.pop_front();
        }
        fnCall();
    }
    return nRun;
}

std::size_t CManualUiThread::PendingCount() const {
    std::lock_guard guard(m_guard);
    return m_posted.size();
}

void CManualUiThread::Advance(std::chrono::milliseconds time) {
    // The end is fixed before the posted calls run, so a timer they arm may still fall due within
    // this advance.
    const auto until = m_now + time;
    RunPending();
    for (int nFired = 0; nFired < kMaxRuns; ++nFired) {
        // Asked anew after each firing, since Fire may arm, stop or destroy timers.
        CManualTimer* pTimer = NextDue(until);
        if (!pTimer) break;
        // Keeps the clock from going back: at 500 ms, a timer due at 300 ms fires with the clock
        // still at 500.
        m_now = std::max(m_now, pTimer->Due());
        pTimer->Fire();
    }
    m_now = until;
}

CManualTimer* CManualUiThread::NextDue(std::chrono::milliseconds until) const {
    CManualTimer* pNext = nullptr;
    for (CManualTimer* pTimer : m_timers) {
        // A timer due exactly at the end still counts.
        if (!pTimer->IsActive() || pTimer->Due() > until) continue;
        // Equal due times go by sequence: of two timers due at 200 ms with sequences 4 and 7, the
        // one with 4 fires first.
        if (!pNext || pTimer->Due() < pNext->Due() ||
            (pTimer->Due() == pNext->Due() && pTimer->Sequence() < pNext->Sequence())) {
            pNext = pTimer;
        }
    }
    return pNext;
}

int CManualUiThread::ActiveTimerCount() const {
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                          [](const CManualTimer* p) { return p->IsActive(); }));
}

std::vector<std::chrono::milliseconds> CManualUiThread::ArmedDueTimes() const {
    std::vector<std::chrono::milliseconds> due;
    for (const CManualTimer* pTimer : m_timers) {
        if (pTimer->IsActive()) due.push_back(pTimer->Due());
    }
    std::sort(due.begin(), due.end());
    return due;
}

void CManualUiThread::CheckOnUiThread(const std::string& strWhat) {
    // Note locks m_guard, so neither check may be called with that mutex held.
    if (!IsUiThread()) Note(strWhat + " off the user-interface thread");
}

void CManualUiThread::CheckOffUiThread(const std::string& strWhat) {
    if (IsUiThread()) Note(strWhat + " on the user-interface thread");
}

void CManualUiThread::Note(const std::string& strViolation) {
    std::lock_guard guard(m_guard);
    m_violations.push_back(strViolation);
}

std::vector<std::string> CManualUiThread::Violations() const {
    std::lock_guard guard(m_guard);
    return m_violations;
}

void CManualUiThread::Register(CManualTimer* pTimer) {
    CheckOnUiThread("a timer made");
    m_timers.push_back(pTimer);
}

void CManualUiThread::Unregister(CManualTimer* pTimer) {
    CheckOnUiThread("a timer destroyed");
    // The list holds plain pointers and owns nothing; a destroyed timer left in it would be read
    // by the next NextDue.
    std::erase(m_timers, pTimer);
}

}  // namespace pelwick::test
