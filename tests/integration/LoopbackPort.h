#pragma once

// Ports on 127.0.0.1 that the tests own, for servers that misbehave on purpose.

namespace pelwick::test {

// A socket bound to a free port chosen by the system, not yet listening;
// the port, or 0 when that failed (nFd is then -1 or to be closed).
int BindLoopbackPort(int& nFd);
// A port that was free a moment ago and has nothing behind it now, so a
// connect there is refused; 0 when none could be had.
int ClosedLoopbackPort();

}  // namespace pelwick::test
