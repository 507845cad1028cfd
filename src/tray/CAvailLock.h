#pragma once

#include <chrono>

#include "platform/INamedMutex.h"

namespace pelwick {

// The "PopBoxesAvail" lock as this process uses it: the main frame holds it
// while it starts the agents, and every tray click waits until no other
// process holds it. Holding it here lets this process's own clicks through,
// as a lock its owner may take again. User-interface thread only.
class CAvailLock {
public:
    static constexpr char kName[] = "PopBoxesAvail";
    // Wait of the main frame: another copy that holds the lock longer is
    // waiting on its user, and this one starts rather than hang unseen.
    static constexpr std::chrono::milliseconds kCreationWait{60000};
    // Wait of a click: the tray must not freeze; the user clicks again.
    static constexpr std::chrono::milliseconds kClickWait{1000};

    explicit CAvailLock(INamedMutex& mutex) : m_mutex(mutex) {}
    ~CAvailLock() { Release(); }
    CAvailLock(const CAvailLock&) = delete;
    CAvailLock& operator=(const CAvailLock&) = delete;

    // True when this process holds the lock afterwards.
    bool Take(std::chrono::milliseconds wait);
    void Release();
    bool IsHeld() const { return m_bHeld; }
    // True when no other process holds the lock, waiting at most that long.
    bool WaitUntilFree(std::chrono::milliseconds wait);

private:
    INamedMutex& m_mutex;
    bool m_bHeld = false;
};

}  // namespace pelwick
