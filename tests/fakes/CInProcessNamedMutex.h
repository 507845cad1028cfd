#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/INamedMutex.h"

namespace pelwick::test {

// A named mutex within the test process, held by one holder at a time
// (any thread may be it). A lock asked for while it is held runs out at
// once, as the wait would: nothing frees it while the test thread waits.
class CInProcessNamedMutex : public INamedMutex {
public:
    bool Lock(std::chrono::milliseconds wait) override;
    void Unlock() override;

    bool IsHeld() const;
    // The wait of every Lock, in order.
    std::vector<std::chrono::milliseconds> Waits() const;

private:
    mutable std::mutex m_guard;
    bool m_bHeld = false;
    std::vector<std::chrono::milliseconds> m_waits;
};

}  // namespace pelwick::test
