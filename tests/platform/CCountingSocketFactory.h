#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/ISocket.h"

namespace pelwick {

// Makes the sockets of another factory, counting what they all receive, so
// that a test can tell how far a client read.
class CCountingSocketFactory final : public ISocketFactory {
public:
    explicit CCountingSocketFactory(ISocketFactory& inner) : m_inner(inner) {}

    std::unique_ptr<ISocket> MakeSocket() override;
    std::size_t BytesReceived() const { return m_nReceived; }

private:
    ISocketFactory& m_inner;
    std::atomic<std::size_t> m_nReceived{0};
};

}  // namespace pelwick
