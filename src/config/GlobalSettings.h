#pragma once

#include "platform/IProfileStore.h"

namespace pelwick {

// Seconds a network operation may wait when the profile names no other.
inline constexpr int kDefaultSocketTimeoutSeconds = 60;
// Longest wait accepted from the profile: a check holds its host's lock
// while it waits, so a longer one looks like a hang to the user.
inline constexpr int kMaxSocketTimeoutSeconds = 3600;

// Global SocketTimeoutSeconds; a value that is missing, not a number or
// not above 0 gives the default, one above the limit gives the limit.
int ReadSocketTimeoutSeconds(IProfileStore& store);

}  // namespace pelwick
