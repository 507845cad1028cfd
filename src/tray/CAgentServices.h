#pragma once

#include "app/CSoundEvents.h"
#include "mail/CHostLockMap.h"
#include "tray/CAvailLock.h"
#include "tray/CPlatformServices.h"
#include "tray/CSoundWorker.h"

namespace pelwick {

// What a mailbox agent works with: the platform and the parts the
// application and the main frame share among their agents.
struct CAgentServices {
    CPlatformServices platform;
    CHostLockMap& hostLocks;
    CSoundEvents& soundEvents;
    CSoundWorker& sounds;
    CAvailLock& avail;
};

}  // namespace pelwick
