#include "CReplaySocket.h"

namespace pelwick::fuzz {

CReplaySocket::CReplaySocket(std::shared_ptr<CReceiveScript> pScript)
    : m_pScript(std::move(pScript)) {}

int CReplaySocket::Receive(char* pBuffer, int nLength) {
    const int nReceived = m_pScript->Receive(pBuffer, nLength);
    if (nReceived < 0) m_nLastError = kSockETIMEDOUT;
    return nReceived;
}

bool CReplaySocket::StartTls(const CTlsOptions&) {
    m_nLastError = kSockTLS_FAILED;
    return false;
}

std::string CReplaySocket::GetTlsError() const { return "TLS Error - not replayed"; }

}  // namespace pelwick::fuzz
