/*
 * Serves one TLS connection for a test. The constructor builds the OpenSSL context, Serve gives
 * the listener a callback, and Run makes the handshake on the accepted descriptor before passing
 * the session to the test's handler. The handler talks to the client through ReadLine, ReadAll and
 * SendText. Run leaves the requested name and the handshake flag in members, which the test reads
 * after Join.
 */
#include "CTlsTestServer.h"

#include <openssl/err.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <csignal>
#include <stdexcept>

namespace pelwick {

namespace {

// OpenSSL writes to the descriptor itself here: a write to a client that
// has gone must fail, not raise SIGPIPE and end the test program. The
// signal is the writing thread's own, so blocking it there is enough.
void BlockSigpipeOnThisThread() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void BoundWaits(int nConnection, int nSeconds) {
    const timeval wait{nSeconds, 0};
    ::setsockopt(nConnection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(nConnection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

}  // namespace

CTlsTestServer::CTlsTestServer(X509* pCertificate, EVP_PKEY* pKey, int nMaxProtocol)
    : m_pContext(SSL_CTX_new(TLS_server_method())) {
    SSL_CTX* pContext = m_pContext.get();
    if (!pContext || SSL_CTX_use_certificate(pContext, pCertificate) != 1 ||
        SSL_CTX_use_PrivateKey(pContext, pKey) != 1) {
        throw std::runtime_error("TLS test server: set-up failed");
    }
    if (nMaxProtocol != 0 && nMaxProtocol < TLS1_2_VERSION) {
        SSL_CTX_set_security_level(pContext, 0);
        SSL_CTX_set_cipher_list(pContext, "DEFAULT:@SECLEVEL=0");
        // A minimum of 0 means the lowest version the library supports, so a higher floor from
        // OpenSSL's configuration cannot shut out the capped version.
        SSL_CTX_set_min_proto_version(pContext, 0);
    }
    if (nMaxProtocol != 0) SSL_CTX_set_max_proto_version(pContext, nMaxProtocol);
    ERR_clear_error();
}

bool CTlsTestServer::CanServe() const {
    SslPtr pSsl(SSL_new(m_pContext.get()));
    STACK_OF(SSL_CIPHER)* pCiphers = pSsl ? SSL_get1_supported_ciphers(pSsl.get()) : nullptr;
    const bool bAny = pCiphers && sk_SSL_CIPHER_num(pCiphers) > 0;
    // The caller owns the stack from get1 but not the ciphers in it, so the stack alone is freed;
    // null is accepted.
    sk_SSL_CIPHER_free(pCiphers);
    ERR_clear_error();
    return bAny;
}

void CTlsTestServer::Serve(Handler handler) {
    // The callback holds this, so the object must outlive the connection.
    m_listener.Serve([this, handler = std::move(handler)](int nConnection) {
        Run(nConnection, handler);
        // The error queue belongs to the thread, and an entry left there can mislead a later
        // SSL_get_error.
        ERR_clear_error();
    });
}

void CTlsTestServer::Run(int nConnection, const Handler& handler) {
    BlockSigpipeOnThisThread();
    // Set before SSL_accept, so a silent client cannot hold up the handshake for ever either.
    BoundWaits(nConnection, kWaitSeconds);
    SslPtr pSsl(SSL_new(m_pContext.get()));
    // A failed handshake leaves the flag false and the name empty, and the handler does not run.
    if (!pSsl || SSL_set_fd(pSsl.get(), nConnection) != 1 || SSL_accept(pSsl.get()) != 1) return;
    const char* pszName = SSL_get_servername(pSsl.get(), TLSEXT_NAMETYPE_host_name);
    m_strRequestedName = pszName ? pszName : "";
    m_bHandshakeDone = true;
    handler(pSsl.get());
}

// The newline stays in the result; a close, a timeout or the length limit returns what has come so
// far.
std::string CTlsTestServer::ReadLine(SSL* pSsl) {
    std::string strLine;
    char ch = 0;
    while (ch != '\n' && strLine.size() < kMaxLine && SSL_read(pSsl, &ch, 1) == 1) strLine += ch;
    return strLine;
}

bool CTlsTestServer::ReadAll(SSL* pSsl, std::string& strReceived) {
    char buffer[16384];
    while (strReceived.size() < kMaxReadAll) {
        const int nRead = SSL_read(pSsl, buffer, sizeof buffer);
        // ZERO_RETURN stands for close_notify alone: a timeout or a connection cut without it
        // gives false, with the bytes so far kept in strReceived.
        if (nRead <= 0) return SSL_get_error(pSsl, nRead) == SSL_ERROR_ZERO_RETURN;
        strReceived.append(buffer, static_cast<std::size_t>(nRead));
    }
    return false;
}

bool CTlsTestServer::SendText(SSL* pSsl, const std::string& strText) {
    return SSL_write(pSsl, strText.data(), static_cast<int>(strText.size())) ==
           static_cast<int>(strText.size());
}

}  // namespace pelwick
