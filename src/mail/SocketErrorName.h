#pragma once

#include <string>

namespace pelwick {

// The name of a socket error code (see SocketErrorCode), as shown to the user.
std::string SocketErrorName(int nCode);

}  // namespace pelwick
