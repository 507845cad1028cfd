#pragma once

#include <chrono>

namespace pelwick {

// The time of day, which goes on while the machine sleeps, unlike the
// clock that the user-interface timers may count on.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

}  // namespace pelwick
