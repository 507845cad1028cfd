/*
 * Runs one TCP connection through its stages: Create opens a spare socket, Connect resolves the
 * host and tries its addresses, StartTls may put TLS on top, and Close returns to the start. Send,
 * Receive and ShutdownSend ask Channel for the current layer, so they work the same with and
 * without TLS. The abort signal is shared with the resolver and the streams, and it is tested
 * before a layer is handed out. Failures are kept as the last error.
 */
#include "platform/posix/CPosixSocket.h"

#include <sys/socket.h>

#include <utility>

namespace pelwick {

CPosixSocket::CPosixSocket(std::chrono::milliseconds timeout)
    : CPosixSocket(timeout, CHostResolver(timeout)) {}

CPosixSocket::CPosixSocket(std::chrono::milliseconds timeout, CHostResolver resolver)
    : m_timeout(timeout), m_resolver(std::move(resolver)) {}

CPosixSocket::~CPosixSocket() { Close(); }

bool CPosixSocket::Create() {
    Close();
    // The family is known only once the host is resolved. IPv4 is the likely
    // one, and opening it now reports a shortage of descriptors here, where
    // the caller expects it, rather than as a failed connect.
    int nError = kSockNoError;
    // Only a missing IPv4 family leads to the IPv6 attempt; other errors, such as too few
    // descriptors, are reported as they are.
    m_pSpare = CPosixStream::Open(AF_INET, m_timeout, m_abort, nError);
    if (!m_pSpare && nError == kSockEAFNOSUPPORT) {
        m_pSpare = CPosixStream::Open(AF_INET6, m_timeout, m_abort, nError);
    }
    if (!m_pSpare) return Fail(nError);
    m_bCreated = true;
    return true;
}

// A failed Connect leaves the socket created and without a stream, so it can be called again.
bool CPosixSocket::Connect(const std::string& strHost, unsigned nPort) {
    if (m_abort.IsRaised()) return Fail(kSockECONNABORTED);
    if (!m_bCreated) return Fail(kSockENOTSOCK);
    if (m_pStream) return Fail(kSockEISCONN);
    if (nPort == 0 || nPort > kMaxPort) return Fail(kSockEADDRNOTAVAIL);
    int nError = kSockNoError;
    const CHostResolver::AddressList pAddresses = m_resolver.Resolve(strHost, nPort, m_abort, nError);
    if (!pAddresses) return Fail(nError);
    nError = ConnectFirstReachable(pAddresses.get());
    if (nError != kSockNoError) return Fail(nError);
    // Still held if the connected address was of the other family; its descriptor is no longer
    // needed.
    m_pSpare.reset();
    return true;
}

// Returns the error of the last address tried. An address whose stream cannot be opened also
// counts towards the limit: of six addresses, the last two are not tried.
int CPosixSocket::ConnectFirstReachable(const addrinfo* pAddresses) {
    int nError = kSockHOST_NOT_FOUND;
    int nTried = 0;
    for (const addrinfo* pAddress = pAddresses; pAddress && nTried < kMaxAddressesTried;
         pAddress = pAddress->ai_next, ++nTried) {
        std::unique_ptr<CPosixStream> pStream = TakeStreamFor(pAddress->ai_family, nError);
        if (!pStream) continue;
        nError = pStream->Connect(pAddress->ai_addr, pAddress->ai_addrlen);
        if (nError == kSockNoError) {
            m_pStream = std::move(pStream);
            break;
        }
    }
    return nError;
}

std::unique_ptr<CPosixStream> CPosixSocket::TakeStreamFor(int nFamily, int& nError) {
    // Moving it out leaves m_pSpare null, so a second address of the same family gets a fresh
    // socket, not one whose connect has failed.
    if (m_pSpare && m_pSpare->Family() == nFamily) return std::move(m_pSpare);
    return CPosixStream::Open(nFamily, m_timeout, m_abort, nError);
}

int CPosixSocket::Send(const char* pData, int nLength) {
    int nError = kSockNoError;
    IByteChannel* pChannel = ChannelFor(pData, nLength, nError);
    const int nResult = pChannel ? pChannel->Send(pData, nLength, nError) : -1;
    return Recorded(nResult, nError);
}

int CPosixSocket::Receive(char* pBuffer, int nLength) {
    int nError = kSockNoError;
    IByteChannel* pChannel = ChannelFor(pBuffer, nLength, nError);
    const int nResult = pChannel ? pChannel->Receive(pBuffer, nLength, nError) : -1;
    return Recorded(nResult, nError);
}

void CPosixSocket::Close() {
    m_pTls.reset();  // first: it still uses the stream
    m_pStream.reset();
    m_pSpare.reset();
    m_bCreated = false;
}

// Touches the last error only on failure, so an earlier one is not wiped.
void CPosixSocket::ShutdownSend() {
    int nError = kSockNoError;
    IByteChannel* pChannel = Channel(nError);
    if (pChannel) nError = pChannel->ShutdownSend();
    if (nError != kSockNoError) m_nLastError = nError;
}

// Successful calls do not reset the value, so it is meaningful only right after a failure.
int CPosixSocket::GetLastError() const { return m_nLastError; }

// Every failure closes the connection, even a second StartTls while TLS is running. Create and
// Connect are then needed again, but the TLS error text survives the Close.
bool CPosixSocket::StartTls(const CTlsOptions& options) {
    m_strTlsError.clear();
    int nError = kSockNoError;
    if (m_pTls) {
        nError = kSockEISCONN;
    } else if (Channel(nError)) {
        nError = HandshakeOnStream(options);
        if (nError == kSockNoError) return true;
    }
    // Nothing may go on in plain over a connection meant for TLS.
    Close();
    return Fail(nError);
}

int CPosixSocket::HandshakeOnStream(const CTlsOptions& options) {
    // Kept local until the handshake succeeds, so Channel does not hand out an unfinished TLS
    // layer. On failure its text is copied before it is destroyed.
    auto pTls = std::make_unique<CTlsChannel>(*m_pStream, m_timeout);
    const int nError = pTls->Handshake(options);
    if (nError == kSockNoError) {
        m_pTls = std::move(pTls);
    } else {
        m_strTlsError = pTls->ErrorText();
    }
    return nError;
}

std::string CPosixSocket::GetTlsError() const { return m_strTlsError; }

void CPosixSocket::Abort() { m_abort.Raise(); }

// The abort test comes first, so after Abort even a working connection yields kSockECONNABORTED.
IByteChannel* CPosixSocket::Channel(int& nError) {
    if (m_abort.IsRaised()) {
        nError = kSockECONNABORTED;
        return nullptr;
    }
    if (m_pTls) return m_pTls.get();
    if (m_pStream) return m_pStream.get();
    nError = m_bCreated ? kSockENOTCONN : kSockENOTSOCK;
    return nullptr;
}

IByteChannel* CPosixSocket::ChannelFor(const char* pBytes, int nLength, int& nError) {
    // A length of 0 is an error, so a 0 from Receive cannot come from an empty request.
    if (!pBytes || nLength <= 0) {
        nError = kSockEINVAL;
        return nullptr;
    }
    return Channel(nError);
}

bool CPosixSocket::Fail(int nError) {
    m_nLastError = nError;
    return false;
}

// Results of 0 and above pass through unrecorded, including the 0 a plain stream gives when the
// peer has finished sending.
int CPosixSocket::Recorded(int nResult, int nError) {
    if (nResult >= 0) return nResult;
    m_nLastError = nError;
    if (nError == kSockTLS_FAILED && m_pTls) m_strTlsError = m_pTls->ErrorText();
    return nResult;
}

}  // namespace pelwick
