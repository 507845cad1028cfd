#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pelwick {

// One re-enterable lock per host text, compared byte for byte, so hosts
// differing only in case get different locks. A lock, once made, stays at
// the same place until the map is destroyed.
class CHostLockMap {
public:
    std::recursive_mutex& GetHostLock(const std::string& strHost);

private:
    std::mutex m_mapLock;
    std::map<std::string, std::unique_ptr<std::recursive_mutex>> m_hostLocks;
};

}  // namespace pelwick
