#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/IUiThread.h"

namespace pelwick::test {

class CManualTimer;

// The user-interface thread of a test: the thread that made it. Posted
// calls wait until the test runs them; timers fire when the test moves the
// manual clock past them. Calls that belong on the user-interface thread
// but come from another are noted as violations.
class CManualUiThread : public IUiThread {
public:
    // Most calls one RunPending or Advance runs: a call that keeps posting
    // itself, or a timer of 0 ms that keeps re-arming, ends the run there.
    static constexpr int kMaxRuns = 100000;

    CManualUiThread();
    ~CManualUiThread() override;

    void Post(std::function<void()> fnCall) override;
    bool IsUiThread() const override;
    std::unique_ptr<ITimer> MakeTimer() override;

    // Runs the posted calls, those they post included; how many ran.
    int RunPending();
    std::size_t PendingCount() const;
    // Runs the posted calls, then moves the clock on, firing each timer that
    // falls due on the way at its time, in the order they fall due. What the
    // firings post, and what workers they start post, waits for the next
    // RunPending: the test decides when that runs, never a race.
    void Advance(std::chrono::milliseconds time);
    std::chrono::milliseconds Now() const { return m_now; }
    int ActiveTimerCount() const;
    // When each armed timer falls due, earliest first.
    std::vector<std::chrono::milliseconds> ArmedDueTimes() const;

    // Any thread: notes the call when it is not made on the user-interface
    // thread, or (the second) when it is.
    void CheckOnUiThread(const std::string& strWhat);
    void CheckOffUiThread(const std::string& strWhat);
    std::vector<std::string> Violations() const;

    // For CManualTimer.
    void Register(CManualTimer* pTimer);
    void Unregister(CManualTimer* pTimer);
    std::uint64_t NextSequence() { return ++m_nSequence; }

private:
    CManualTimer* NextDue(std::chrono::milliseconds until) const;
    void Note(const std::string& strViolation);

    const std::thread::id m_uiThread;
    mutable std::mutex m_guard;  // the queue and the violations
    std::deque<std::function<void()>> m_posted;
    std::vector<std::string> m_violations;

    std::chrono::milliseconds m_now{0};
    std::uint64_t m_nSequence = 0;
    std::vector<CManualTimer*> m_timers;
};

}  // namespace pelwick::test
