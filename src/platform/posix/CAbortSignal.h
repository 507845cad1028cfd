#pragma once

#include <atomic>

#include "platform/posix/CDeadline.h"

namespace pelwick {

// Raised once, from any thread, its descriptor stays readable. It ends the
// waits of one socket at once, every poll of the socket watching it beside
// the connection; it also marks the end of a name lookup for its waiter.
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

    // Waits until one of the poll events is ready on the descriptor:
    // kSockNoError then, kSockETIMEDOUT once the deadline passes first,
    // kSockECONNABORTED once the signal is raised.
    int WaitFor(int nDescriptor, short nEvents, const CDeadline& deadline) const;

private:
    const int m_nDescriptor;
    std::atomic<bool> m_bRaised{false};
};

}  // namespace pelwick
