/*
 * Reads the network time-out from the profile and brings it into 1 to 3600 seconds.
 */
#include "config/GlobalSettings.h"

#include <algorithm>

#include "config/CProfileLayout.h"

namespace pelwick {

int ReadSocketTimeoutSeconds(IProfileStore& store) {
    const int nSeconds = store.GetProfileInt(CProfileLayout::kGlobal,
                                             CProfileLayout::kSocketTimeoutSeconds,
                                             kDefaultSocketTimeoutSeconds);
    // So -5 gives 60, not 1, while 7200 gives 3600.
    if (nSeconds <= 0) {
        return kDefaultSocketTimeoutSeconds;
    }
    return std::min(nSeconds, kMaxSocketTimeoutSeconds);
}

}  // namespace pelwick
