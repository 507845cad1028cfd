#pragma once

#include <chrono>
#include <thread>

#include "platform/IPause.h"

namespace pelwick {

// A real pause of the calling thread.
class CThreadPause : public IPause {
public:
    void Sleep(int nMilliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    }
};

}  // namespace pelwick
