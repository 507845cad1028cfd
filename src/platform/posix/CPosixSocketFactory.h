#pragma once

#include <chrono>
#include <memory>

#include "platform/ISocket.h"

namespace pelwick {

// Makes CPosixSockets that all wait at most the given network time-out.
class CPosixSocketFactory final : public ISocketFactory {
public:
    explicit CPosixSocketFactory(std::chrono::milliseconds timeout);

    std::unique_ptr<ISocket> MakeSocket() override;

private:
    std::chrono::milliseconds m_timeout;
};

}  // namespace pelwick
