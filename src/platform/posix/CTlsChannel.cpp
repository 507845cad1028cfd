#include "platform/posix/CTlsChannel.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include "platform/ISocket.h"

namespace pelwick {

namespace {

std::string CertificateProblem(long nVerify, const std::string& strHost) {
    switch (nVerify) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "certificate is for another host than " + strHost;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "certificate of " + strHost + " has expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "certificate of " + strHost + " is not valid yet";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return "self-signed certificate for " + strHost;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_CERT_REJECTED:
            return "certificate not trusted for " + strHost;
        case X509_V_ERR_CERT_REVOKED:
            return "certificate of " + strHost + " has been revoked";
        default:
            // OpenSSL's own wording of the code; nothing of the peer's.
            return "certificate of " + strHost + " not accepted (" +
                   X509_verify_cert_error_string(nVerify) + ")";
    }
}

std::string ReasonText(unsigned long nSslError) {
    const char* pszReason = ERR_reason_error_string(nSslError);
    return pszReason ? pszReason : "reason unknown";
}

bool IsReason(unsigned long nSslError, std::initializer_list<int> reasons) {
    if (ERR_GET_LIB(nSslError) != ERR_LIB_SSL) return false;
    for (const int nReason : reasons) {
        if (ERR_GET_REASON(nSslError) == nReason) return true;
    }
    return false;
}

}  // namespace

CTlsChannel::CTlsChannel(CPosixStream& stream, std::chrono::milliseconds timeout)
    : m_stream(stream), m_timeout(timeout) {}

CTlsChannel::~CTlsChannel() {
    // Tells the server the end was meant. One try that does not wait:
    // closing must not hang on a server that has stopped reading.
    if (m_bEstablished && !m_bBroken) SSL_shutdown(m_pSsl.get());
    ERR_clear_error();
}

int CTlsChannel::Handshake(const CTlsOptions& options) {
    m_strHost = options.m_strHost;
    m_strError.clear();
    int nError = Prepare(options);
    if (nError != kSockNoError) return nError;
    const int nResult =
        Pump([this] { return SSL_do_handshake(m_pSsl.get()); }, EWaits::kOneDeadline, nError);
    if (nResult > 0) {
        m_bEstablished = true;
        return kSockNoError;
    }
    if (nResult == 0) nError = kSockECONNRESET;
    m_strError = kErrorPrefix + HandshakeProblem(nError);
    return nError;
}

int CTlsChannel::Prepare(const CTlsOptions& options) {
    // A NUL would end the name OpenSSL checks early, so a shorter name
    // than the configured one would be accepted.
    if (m_strHost.empty() || m_strHost.find('\0') != std::string::npos) {
        return Refuse("no valid server name to check the certificate against");
    }
    m_pContext.reset(SSL_CTX_new(TLS_client_method()));
    if (!m_pContext) return Refuse("cannot set up TLS");
    SSL_CTX_set_min_proto_version(m_pContext.get(), kMinProtocol);
    SSL_CTX_set_verify(m_pContext.get(), SSL_VERIFY_PEER, nullptr);
    // POP3 and SMTP mark their own ends, and many servers close without
    // close_notify: a bare close is an end, not an attack on the data.
    SSL_CTX_set_options(m_pContext.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    const int nError = LoadTrust(options);
    if (nError != kSockNoError) return nError;
    m_pSsl.reset(SSL_new(m_pContext.get()));
    const BIO_METHOD* pMethod = StreamMethod();
    BIO* pBio = m_pSsl && pMethod ? BIO_new(pMethod) : nullptr;
    if (!pBio) return Refuse("cannot set up TLS");
    BIO_set_data(pBio, this);
    BIO_set_init(pBio, 1);
    SSL_set_bio(m_pSsl.get(), pBio, pBio);
    if (!SetHostCheck()) return Refuse("cannot check certificates for " + m_strHost);
    SSL_set_connect_state(m_pSsl.get());
    return kSockNoError;
}

int CTlsChannel::LoadTrust(const CTlsOptions& options) {
    if (SSL_CTX_set_default_verify_paths(m_pContext.get()) != 1) {
        return Refuse("cannot read the system's trusted certificates");
    }
    const std::string& strFile = options.m_strTrustedCertFile;
    if (strFile.empty()) return kSockNoError;
    if (SSL_CTX_load_verify_locations(m_pContext.get(), strFile.c_str(), nullptr) != 1) {
        return Refuse("cannot read the trusted certificate file " + strFile);
    }
    // The file may hold the server's own certificate rather than its CA:
    // whatever the user put there is an anchor.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(m_pContext.get()), X509_V_FLAG_PARTIAL_CHAIN);
    return kSockNoError;
}

bool CTlsChannel::SetHostCheck() {
    X509_VERIFY_PARAM* pParam = SSL_get0_param(m_pSsl.get());
    // An IP literal is checked against the certificate's IP addresses and
    // is not sent as the server name (RFC 6066 allows names only).
    if (X509_VERIFY_PARAM_set1_ip_asc(pParam, m_strHost.c_str()) == 1) return true;
    ERR_clear_error();
    SSL_set_hostflags(m_pSsl.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set1_host(m_pSsl.get(), m_strHost.c_str()) == 1 &&
           SSL_set_tlsext_host_name(m_pSsl.get(), m_strHost.c_str()) == 1;
}

int CTlsChannel::Send(const char* pData, int nLength, int& nError) {
    const int nResult = Pump([&] { return SSL_write(m_pSsl.get(), pData, nLength); },
                             EWaits::kEachWaitAnew, nError);
    if (nResult > 0) return nResult;
    if (nResult == 0) nError = kSockECONNRESET;
    return -1;
}

int CTlsChannel::Receive(char* pBuffer, int nLength, int& nError) {
    // untrusted: decrypted bytes are still the peer's; callers parse them.
    return Pump([&] { return SSL_read(m_pSsl.get(), pBuffer, nLength); }, EWaits::kOneDeadline,
                nError);
}

int CTlsChannel::ShutdownSend() {
    int nError = kSockNoError;
    if (!m_bBroken) {
        // 0 means close_notify is out and the server's is still to come.
        const auto shutdown = [this] {
            const int nResult = SSL_shutdown(m_pSsl.get());
            return nResult >= 0 ? 1 : nResult;
        };
        if (Pump(shutdown, EWaits::kEachWaitAnew, nError) <= 0) return nError;
    }
    return m_stream.ShutdownSend();
}

template <class Call>
int CTlsChannel::Pump(Call call, EWaits waits, int& nError) {
    CDeadline deadline(m_timeout);
    for (;;) {
        ERR_clear_error();
        m_nStreamError = kSockNoError;
        const int nResult = call();
        if (nResult > 0) return nResult;
        const int nWhy = SSL_get_error(m_pSsl.get(), nResult);
        if (nWhy != SSL_ERROR_WANT_READ && nWhy != SSL_ERROR_WANT_WRITE) {
            return Failed(nWhy, nError);
        }
        if (waits == EWaits::kEachWaitAnew) deadline = CDeadline(m_timeout);
        // Checked apart from the wait, so a peer that keeps bytes coming
        // without ever finishing still meets the deadline.
        nError = deadline.RemainingMs() > 0
                     ? m_stream.WaitFor(nWhy == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)
                     : kSockETIMEDOUT;
        if (nError != kSockNoError) return -1;
    }
}

int CTlsChannel::Failed(int nWhy, int& nError) {
    if (nWhy == SSL_ERROR_ZERO_RETURN) return 0;
    m_bBroken = true;
    m_nSslError = ERR_peek_error();
    ERR_clear_error();
    if (nWhy == SSL_ERROR_SSL) {
        nError = kSockTLS_FAILED;
        if (m_bEstablished) {
            m_strError = kErrorPrefix + ("the connection to " + m_strHost + " broke (") +
                         ReasonText(m_nSslError) + ")";
        }
        return -1;
    }
    // A failed read or write of the stream, or a close in mid-handshake.
    nError = m_nStreamError != kSockNoError ? m_nStreamError : kSockECONNRESET;
    return -1;
}

std::string CTlsChannel::HandshakeProblem(int nError) const {
    const long nVerify = SSL_get_verify_result(m_pSsl.get());
    if (nVerify != X509_V_OK) return CertificateProblem(nVerify, m_strHost);
    if (nError == kSockETIMEDOUT) return "server did not complete the handshake";
    if (nError != kSockTLS_FAILED) {
        return "the connection to " + m_strHost + " was lost during the handshake";
    }
    if (IsReason(m_nSslError, {SSL_R_UNSUPPORTED_PROTOCOL, SSL_R_TLSV1_ALERT_PROTOCOL_VERSION,
                               SSL_R_NO_PROTOCOLS_AVAILABLE})) {
        return "protocol too old (TLS 1.2 or later needed)";
    }
    if (IsReason(m_nSslError, {SSL_R_WRONG_VERSION_NUMBER, SSL_R_PACKET_LENGTH_TOO_LONG})) {
        return m_strHost + " did not answer in TLS";
    }
    return "handshake with " + m_strHost + " failed (" + ReasonText(m_nSslError) + ")";
}

int CTlsChannel::Refuse(const std::string& strProblem) {
    m_strError = kErrorPrefix + strProblem;
    ERR_clear_error();
    return kSockTLS_FAILED;
}

const BIO_METHOD* CTlsChannel::StreamMethod() {
    static BIO_METHOD* const s_pMethod = [] {
        BIO_METHOD* pMethod =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "pelwick stream");
        if (pMethod) {
            BIO_meth_set_write(pMethod, StreamWrite);
            BIO_meth_set_read(pMethod, StreamRead);
            BIO_meth_set_ctrl(pMethod, StreamControl);
        }
        return pMethod;
    }();
    return s_pMethod;
}

int CTlsChannel::StreamWrite(BIO* pBio, const char* pData, int nLength) {
    auto* pSelf = static_cast<CTlsChannel*>(BIO_get_data(pBio));
    BIO_clear_retry_flags(pBio);
    int nError = kSockNoError;
    const int nResult = pSelf->m_stream.SendSome(pData, nLength, nError);
    if (nResult > 0) return nResult;
    if (nResult == 0 || nError != kSockEWOULDBLOCK) {
        pSelf->m_nStreamError = nResult == 0 ? kSockUnknown : nError;
    } else {
        BIO_set_retry_write(pBio);
    }
    return -1;
}

int CTlsChannel::StreamRead(BIO* pBio, char* pBuffer, int nLength) {
    // untrusted: raw records from the peer, for OpenSSL to check.
    auto* pSelf = static_cast<CTlsChannel*>(BIO_get_data(pBio));
    BIO_clear_retry_flags(pBio);
    int nError = kSockNoError;
    const int nResult = pSelf->m_stream.ReceiveSome(pBuffer, nLength, nError);
    if (nResult == 0) pSelf->m_bStreamEnded = true;
    if (nResult >= 0) return nResult;
    if (nError == kSockEWOULDBLOCK) {
        BIO_set_retry_read(pBio);
    } else {
        pSelf->m_nStreamError = nError;
    }
    return -1;
}

long CTlsChannel::StreamControl(BIO* pBio, int nCommand, long, void*) {
    // Bytes go straight to the stream, so a flush has nothing to do. OpenSSL
    // tells a peer's close from a broken read by asking for the end.
    if (nCommand == BIO_CTRL_FLUSH) return 1;
    if (nCommand == BIO_CTRL_EOF) {
        return static_cast<const CTlsChannel*>(BIO_get_data(pBio))->m_bStreamEnded ? 1 : 0;
    }
    return 0;
}

}  // namespace pelwick
