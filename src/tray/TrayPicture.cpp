#include "tray/TrayPicture.h"

#include <algorithm>

namespace pelwick {

int TrayPicture(bool bError, int nCount) {
    if (bError) return kPictureError;
    // Taken as unsigned so that no count, not even a negative one, passes the plus.
    const unsigned nShown = std::min(static_cast<unsigned>(nCount), kPictureCountLimit);
    return kPictureEmpty + static_cast<int>(nShown);
}

}  // namespace pelwick
