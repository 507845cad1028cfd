/*
 * Declares a timer that holds its own state and exposes the due time, sequence number and Fire to
 * the clock that drives it.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/IUiThread.h"

namespace pelwick::test {

class CManualUiThread;

// A one-shot timer on the manual clock of a CManualUiThread.
class CManualTimer : public ITimer {
public:
    explicit CManualTimer(CManualUiThread& ui);
    ~CManualTimer() override;
    // The clock is given this object's address, which a copy would not share.
    CManualTimer(const CManualTimer&) = delete;
    CManualTimer& operator=(const CManualTimer&) = delete;

    void Start(int nMilliseconds, std::function<void()> fnOnFire) override;
    void Stop() override;
    bool IsActive() const override { return m_bActive; }

    // For the clock.
    std::chrono::milliseconds Due() const { return m_due; }
    std::uint64_t Sequence() const { return m_nSequence; }
    void Fire();

private:
    // Must outlive the timer, whose destructor still calls Unregister on it.
    CManualUiThread& m_ui;
    bool m_bActive = false;
    std::chrono::milliseconds m_due{0};
    std::uint64_t m_nSequence = 0;
    std::function<void()> m_fnOnFire;
};

}  // namespace pelwick::test
