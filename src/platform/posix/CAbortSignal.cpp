#include "platform/posix/CAbortSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace pelwick
