#include "platform/posix/CAbortSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/ISocket.h"
#include "platform/posix/MapSocketError.h"

namespace pelwick {

CAbortSignal::CAbortSignal() : m_nDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CAbortSignal::~CAbortSignal() {
    if (m_nDescriptor >= 0) ::close(m_nDescriptor);
}

void CAbortSignal::Raise() {
    m_bRaised = true;
    // Never read back: the descriptor stays readable, so every later poll
    // ends at once too.
    const std::uint64_t nOne = 1;
    if (m_nDescriptor >= 0) (void)!::write(m_nDescriptor, &nOne, sizeof nOne);
}

int CAbortSignal::WaitFor(int nDescriptor, short nEvents, const CDeadline& deadline) const {
    pollfd entries[2] = {{nDescriptor, nEvents, 0}, {m_nDescriptor, POLLIN, 0}};
    const nfds_t nEntries = m_nDescriptor >= 0 ? 2 : 1;
    for (;;) {
        if (IsRaised()) return kSockECONNABORTED;
        const int nReady = ::poll(entries, nEntries, deadline.RemainingMs());
        if (nReady == 0) return kSockETIMEDOUT;
        if (nReady > 0 && entries[1].revents != 0) return kSockECONNABORTED;
        // Errors and hang-ups count as ready: the next call reports them.
        if (nReady > 0) return (entries[0].revents & POLLNVAL) ? kSockENOTSOCK : kSockNoError;
        if (errno != EINTR) return MapSocketError(errno);
    }
}

}  // namespace pelwick
