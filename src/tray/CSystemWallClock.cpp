/*
 * Hands out one shared clock, created at the first call.
 */
#include "tray/CSystemWallClock.h"

namespace pelwick {

IWallClock& CSystemWallClock::Instance() {
    static CSystemWallClock clock;
    return clock;
}

}  // namespace pelwick
