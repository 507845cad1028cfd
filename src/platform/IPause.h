#pragma once

namespace pelwick {

// Waits on the calling thread; injected so tests need not sleep.
class IPause {
public:
    virtual ~IPause() = default;
    virtual void Sleep(int nMilliseconds) = 0;
};

}  // namespace pelwick
