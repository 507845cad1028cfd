#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "CLoopbackServer.h"
#include "platform/posix/OpenSslPointers.h"

namespace pelwick {

// A TLS server on 127.0.0.1 for one connection: OpenSSL's server side on a
// CLoopbackServer thread, so tests see what a real server does.
class CTlsTestServer {
public:
    // Runs once the handshake has succeeded; the connection ends after it.
    using Handler = std::function<void(SSL* pSsl)>;

    // Longest wait of any one server read or write, so that a test whose
    // client goes wrong still ends.
    static constexpr int kWaitSeconds = 10;
    // Longest line ReadLine collects.
    static constexpr std::size_t kMaxLine = 4096;
    // Most bytes ReadAll collects before giving up on the client's end.
    static constexpr std::size_t kMaxReadAll = 16 * 1024 * 1024;

    // nMaxProtocol caps the protocol (0: none). A cap below TLS 1.2 also
    // lowers the security level, without which OpenSSL will not speak it.
    CTlsTestServer(X509* pCertificate, EVP_PKEY* pKey, int nMaxProtocol = 0);

    unsigned Port() const { return m_listener.Port(); }
    // False when this OpenSSL has no cipher left for the protocol cap.
    bool CanServe() const;

    void Serve(Handler handler);
    void Join() { m_listener.Join(); }
    // These two are for after Join.
    bool HandshakeDone() const { return m_bHandshakeDone; }
    // The name the client asked for (SNI); empty when it sent none.
    const std::string& RequestedName() const { return m_strRequestedName; }

    static std::string ReadLine(SSL* pSsl);
    // Everything until the client's close_notify; true when it came.
    static bool ReadAll(SSL* pSsl, std::string& strReceived);
    static bool SendText(SSL* pSsl, const std::string& strText);

private:
    void Run(int nConnection, const Handler& handler);

    SslCtxPtr m_pContext;
    CLoopbackServer m_listener;
    std::atomic<bool> m_bHandshakeDone{false};
    std::string m_strRequestedName;
};

}  // namespace pelwick
