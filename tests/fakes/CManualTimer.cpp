/*
 * Registers with the manual clock for its whole life and keeps the due time and callback that Fire
 * uses. No real time is involved.
 */
#include "fakes/CManualTimer.h"

#include "fakes/CManualUiThread.h"

namespace pelwick::test {

CManualTimer::CManualTimer(CManualUiThread& ui) : m_ui(ui) { m_ui.Register(this); }

CManualTimer::~CManualTimer() { m_ui.Unregister(this); }

void CManualTimer::Start(int nMilliseconds, std::function<void()> fnOnFire) {
    m_ui.CheckOnUiThread("ITimer::Start");
    m_due = m_ui.Now() + std::chrono::milliseconds(nMilliseconds);
    m_nSequence = m_ui.NextSequence();
    m_fnOnFire = std::move(fnOnFire);
    m_bActive = true;
}

void CManualTimer::Stop() {
    m_ui.CheckOnUiThread("ITimer::Stop");
    m_bActive = false;
}

void CManualTimer::Fire() {
    // Cleared before the callback runs, so a Start made inside it leaves the timer active.
    m_bActive = false;
    // The call may arm this timer again, which replaces m_fnOnFire.
    const auto fnOnFire = m_fnOnFire;
    fnOnFire();
}

}  // namespace pelwick::test
