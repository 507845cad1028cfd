#include "CCountingSocket.h"

namespace pelwick {

CCountingSocket::CCountingSocket(std::unique_ptr<ISocket> pInner,
                                 std::atomic<std::size_t>& nReceived)
    : m_pInner(std::move(pInner)), m_nReceived(nReceived) {}

bool CCountingSocket::Connect(const std::string& strHost, unsigned nPort) {
    return m_pInner->Connect(strHost, nPort);
}

int CCountingSocket::Receive(char* pBuffer, int nLength) {
    const int nReceived = m_pInner->Receive(pBuffer, nLength);
    if (nReceived > 0) m_nReceived += static_cast<std::size_t>(nReceived);
    return nReceived;
}

}  // namespace pelwick
