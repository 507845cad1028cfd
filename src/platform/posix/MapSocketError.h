#pragma once

namespace pelwick {

// The SocketErrorCode for an errno value left by a socket call.
int MapSocketError(int nErrno);

// The SocketErrorCode for a getaddrinfo result; nErrno is errno after the
// call, which is what EAI_SYSTEM refers to.
int MapResolveError(int nResolveError, int nErrno);

}  // namespace pelwick
