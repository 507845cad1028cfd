/*
 * The time is the manual clock plus the slept time, counted from the system clock's epoch.
 */
#include "fakes/CManualWallClock.h"

#include "fakes/CManualUiThread.h"

namespace pelwick::test {

std::chrono::system_clock::time_point CManualWallClock::Now() const {
    return std::chrono::system_clock::time_point(m_ui.Now() + m_slept);
}

}  // namespace pelwick::test
