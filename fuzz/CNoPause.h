#pragma once

#include "platform/IPause.h"

namespace pelwick::fuzz {

// Pauses of the session (login retry, host pause) take no time when fuzzing.
class CNoPause final : public IPause {
public:
    void Sleep(int) override {}
};

}  // namespace pelwick::fuzz
