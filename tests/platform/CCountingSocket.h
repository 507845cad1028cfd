#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/CForwardingSocket.h"

namespace pelwick {

// A socket that adds the bytes it receives to a counter and otherwise is
// the socket it wraps.
class CCountingSocket final : public CForwardingSocket {
public:
    CCountingSocket(std::unique_ptr<ISocket> pInner, std::atomic<std::size_t>& nReceived);

    int Receive(char* pBuffer, int nLength) override;

private:
    std::atomic<std::size_t>& m_nReceived;
};

}  // namespace pelwick
