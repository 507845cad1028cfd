/*
 * Hands out one lock per host, made on first request under the map's own lock.
 */
#include "mail/CHostLockMap.h"

namespace pelwick {

std::recursive_mutex& CHostLockMap::GetHostLock(const std::string& strHost) {
    std::lock_guard guard(m_mapLock);
    auto& pLock = m_hostLocks[strHost];
    if (!pLock) pLock = std::make_unique<std::recursive_mutex>();
    return *pLock;
}

}  // namespace pelwick
