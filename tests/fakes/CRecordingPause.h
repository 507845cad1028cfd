/*
 * Sleep stores the requested length under a mutex and returns at once, so waiting code runs
 * without delay; Pauses gives a copy of the list.
 */
#pragma once

#include <mutex>
#include <vector>

#include "platform/IPause.h"

namespace pelwick::test {

// Records each pause instead of sleeping.
class CRecordingPause : public IPause {
public:
    void Sleep(int nMilliseconds) override {
        std::lock_guard guard(m_guard);
        m_pauses.push_back(nMilliseconds);
    }
    std::vector<int> Pauses() const {
        std::lock_guard guard(m_guard);
        return m_pauses;
    }

private:
    mutable std::mutex m_guard;
    std::vector<int> m_pauses;
};

}  // namespace pelwick::test
