#pragma once

#include "platform/IWallClock.h"

namespace pelwick {

// The system's time of day, for platforms that name no clock of their own.
class CSystemWallClock : public IWallClock {
public:
    std::chrono::system_clock::time_point Now() const override {
        return std::chrono::system_clock::now();
    }
    // One for the program: it holds nothing.
    static IWallClock& Instance();
};

}  // namespace pelwick
