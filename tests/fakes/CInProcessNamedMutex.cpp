/*
 * Keeps a held flag and a list of requested waits behind one std::mutex, which is locked just for
 * the length of a call and not while the named mutex is held.
 */
#include "fakes/CInProcessNamedMutex.h"

namespace pelwick::test {

bool CInProcessNamedMutex::Lock(std::chrono::milliseconds wait) {
    std::lock_guard guard(m_guard);
    m_waits.push_back(wait);
    if (m_bHeld) return false;
    m_bHeld = true;
    return true;
}

void CInProcessNamedMutex::Unlock() {
    std::lock_guard guard(m_guard);
    m_bHeld = false;
}

bool CInProcessNamedMutex::IsHeld() const {
    std::lock_guard guard(m_guard);
    return m_bHeld;
}

std::vector<std::chrono::milliseconds> CInProcessNamedMutex::Waits() const {
    std::lock_guard guard(m_guard);
    return m_waits;
}

}  // namespace pelwick::test
