#pragma once

#include <iosfwd>

#include "mail/CHostLockMap.h"
#include "platform/IPasswordProtector.h"
#include "platform/IPause.h"
#include "platform/IProfileStore.h"
#include "platform/ISocket.h"

namespace pelwick {

// What the command-line tool works with; real parts in the program, fakes
// in tests.
struct CCliServices {
    IProfileStore& store;
    IPasswordProtector& protector;
    ISocketFactory& sockets;
    CHostLockMap& hostLocks;
    IPause& pause;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

}  // namespace pelwick
