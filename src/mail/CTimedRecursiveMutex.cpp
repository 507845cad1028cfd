/*
 * Keeps an owner and a depth under an inner mutex, so that a thread waiting for the lock sleeps on
 * the condition variable and can give up in time.
 */
#include "mail/CTimedRecursiveMutex.h"

namespace pelwick {

bool CTimedRecursiveMutex::try_lock_for(std::chrono::milliseconds wait) {
    std::unique_lock guard(m_guard);
    const auto self = std::this_thread::get_id();
    if (m_nDepth > 0 && m_owner == self) {
        ++m_nDepth;
        return true;
    }
    if (!m_released.wait_for(guard, wait, [this] { return m_nDepth == 0; })) return false;
    m_owner = self;
    m_nDepth = 1;
    return true;
}

void CTimedRecursiveMutex::lock() {
    while (!try_lock_for(std::chrono::hours(24))) {
    }
}

void CTimedRecursiveMutex::unlock() {
    std::lock_guard guard(m_guard);
    // To be called by the owner, once for each successful take: after two takes the first call
    // only lowers the depth to 1 and wakes nobody.
    if (--m_nDepth == 0) {
        m_owner = {};
        m_released.notify_one();
    }
}

}  // namespace pelwick
