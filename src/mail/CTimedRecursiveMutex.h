#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pelwick {

// A lock its owner may take again, whose takers wait at most a given time.
// Built on a mutex and a condition variable, which every thread checker
// understands (a timed pthread lock is invisible to some).
class CTimedRecursiveMutex {
public:
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();
    // Lockable, so std::unique_lock can hold it.
    void lock();
    bool try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }

private:
    std::mutex m_guard;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_nDepth = 0;
};

}  // namespace pelwick
