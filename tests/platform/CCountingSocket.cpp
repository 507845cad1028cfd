/*
 * Passes each receive on to the wrapped socket and adds the bytes it got to a counter owned
 * elsewhere, which must outlive the socket.
 */
#include "CCountingSocket.h"

namespace pelwick {

CCountingSocket::CCountingSocket(std::unique_ptr<ISocket> pInner,
                                 std::atomic<std::size_t>& nReceived)
    : CForwardingSocket(std::move(pInner)), m_nReceived(nReceived) {}

int CCountingSocket::Receive(char* pBuffer, int nLength) {
    const int nReceived = Inner().Receive(pBuffer, nLength);
    // A negative result cast to size_t would add a huge number.
    if (nReceived > 0) m_nReceived += static_cast<std::size_t>(nReceived);
    return nReceived;
}

}  // namespace pelwick
