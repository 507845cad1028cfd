#pragma once

#include <atomic>

namespace pelwick {

// Raised from any thread, it ends the waits of one socket at once: a
// descriptor that every poll of the socket watches beside the connection.
class CAbortSignal {
public:
    CAbortSignal();
    ~CAbortSignal();
    CAbortSignal(const CAbortSignal&) = delete;
    CAbortSignal& operator=(const CAbortSignal&) = delete;

    void Raise();
    bool IsRaised() const { return m_bRaised; }
    // -1 when the system could not make one: then only waits that start
    // after the raise end early.
    int Descriptor() const { return m_nDescriptor; }

private:
    const int m_nDescriptor;
    std::atomic<bool> m_bRaised{false};
};

}  // namespace pelwick
