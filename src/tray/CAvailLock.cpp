/*
 * Holds at most one level of the mutex however often Take is called, so a single Release gives it
 * back; WaitUntilFree keeps none.
 */
#include "tray/CAvailLock.h"

namespace pelwick {

bool CAvailLock::Take(std::chrono::milliseconds wait) {
    if (!m_bHeld) m_bHeld = m_mutex.Lock(wait);
    return m_bHeld;
}

void CAvailLock::Release() {
    if (!m_bHeld) return;
    m_mutex.Unlock();
    m_bHeld = false;
}

bool CAvailLock::WaitUntilFree(std::chrono::milliseconds wait) {
    if (m_bHeld) return true;
    if (!m_mutex.Lock(wait)) return false;
    m_mutex.Unlock();
    return true;
}

}  // namespace pelwick
