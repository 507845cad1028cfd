#pragma once

#include <chrono>

#include "platform/IWallClock.h"

namespace pelwick::test {

class CManualUiThread;

// The wall clock of a test: it goes with the manual clock of the
// user-interface thread, and Sleep moves it on alone, as a machine's clock
// goes on while it sleeps and its timers wait. User-interface thread only.
class CManualWallClock : public IWallClock {
public:
    explicit CManualWallClock(const CManualUiThread& ui) : m_ui(ui) {}

    std::chrono::system_clock::time_point Now() const override;
    void Sleep(std::chrono::milliseconds time) { m_slept += time; }

private:
    const CManualUiThread& m_ui;
    std::chrono::milliseconds m_slept{0};
};

}  // namespace pelwick::test
