#pragma once

#include "platform/IPause.h"

namespace pelwick::bench {

// The pause after a check is courtesy to the server, not work: a benchmark
// measures the work.
class CNoPause final : public IPause {
public:
    void Sleep(int) override {}
};

}  // namespace pelwick::bench
