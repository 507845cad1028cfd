/*
 * Creates a fresh, unconnected socket for each request, passing on the time-out given at
 * construction.
 */
#include "platform/posix/CPosixSocketFactory.h"

#include "platform/posix/CPosixSocket.h"

namespace pelwick {

CPosixSocketFactory::CPosixSocketFactory(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

std::unique_ptr<ISocket> CPosixSocketFactory::MakeSocket() {
    return std::make_unique<CPosixSocket>(m_timeout);
}

}  // namespace pelwick
