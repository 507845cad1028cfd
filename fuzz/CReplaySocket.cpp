/*
 * Receives consume the same script that Send appends canned replies to, so a reply waits behind
 * whatever steps the script still holds.
 */
#include "CReplaySocket.h"

namespace pelwick::fuzz {

CReplaySocket::CReplaySocket(std::shared_ptr<CReceiveScript> pScript,
                             std::shared_ptr<const CCannedReplies> pReplies)
    : m_pScript(std::move(pScript)), m_pReplies(std::move(pReplies)) {}

int CReplaySocket::Send(const char* pData, int nLength) {
    if (!m_pReplies) return nLength;
    // Commands may come several in one write.
    const std::string_view strSent(pData, static_cast<std::size_t>(nLength));
    // Each CR LF ends one command: "STAT\r\nLI" adds the reply to STAT, and "LI" is not kept for
    // the next Send.
    for (std::size_t nStart = 0, nEnd; (nEnd = strSent.find("\r\n", nStart)) != strSent.npos;
         nStart = nEnd + 2) {
        m_pScript->AddChunk(m_pReplies->ReplyTo(strSent.substr(nStart, nEnd - nStart)));
    }
    return nLength;
}

int CReplaySocket::Receive(char* pBuffer, int nLength) {
    const int nReceived = m_pScript->Receive(pBuffer, nLength);
    // A closed peer returns 0 and leaves the last error as it was.
    if (nReceived < 0) m_nLastError = kSockETIMEDOUT;
    return nReceived;
}

bool CReplaySocket::StartTls(const CTlsOptions&) {
    m_nLastError = kSockTLS_FAILED;
    return false;
}

std::string CReplaySocket::GetTlsError() const { return "TLS Error - not replayed"; }

}  // namespace pelwick::fuzz
