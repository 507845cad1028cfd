#pragma once

#include <chrono>

namespace pelwick {

// A lock shared by every process of the user (the "PopBoxesAvail" lock).
class INamedMutex {
public:
    virtual ~INamedMutex() = default;
    virtual bool Lock(std::chrono::milliseconds wait) = 0;
    virtual void Unlock() = 0;
};

}  // namespace pelwick
