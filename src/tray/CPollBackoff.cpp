#include "tray/CPollBackoff.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pelwick {

void CPollBackoff::RecordCheck(bool bFailed) {
    m_nFactor = bFailed ? std::min(m_nFactor * 2, kMaxFactor) : 1;
}

int CPollBackoff::DelayMs(int nIntervalMs) const {
    // The longest intervals times the factor would wrap into a short wait.
    const std::int64_t nDelay = static_cast<std::int64_t>(nIntervalMs) * m_nFactor;
    return static_cast<int>(std::min<std::int64_t>(nDelay, std::numeric_limits<int>::max()));
}

}  // namespace pelwick
