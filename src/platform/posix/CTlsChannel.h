#pragma once

#include <openssl/bio.h>

#include <chrono>
#include <string>

#include "platform/CTlsOptions.h"
#include "platform/posix/CDeadline.h"
#include "platform/posix/CPosixStream.h"
#include "platform/posix/IByteChannel.h"
#include "platform/posix/OpenSslPointers.h"

namespace pelwick {

// A TLS client over a connected stream. OpenSSL reads and writes through the
// stream's non-waiting calls, so sends never raise SIGPIPE and every wait is
// bounded by the time-out: the whole handshake, each receive, each stall of
// a send.
class CTlsChannel final : public IByteChannel {
public:
    // The oldest protocol accepted; older ones have known breaks.
    static constexpr int kMinProtocol = TLS1_2_VERSION;
    // Put before every text this channel gives.
    static constexpr char kErrorPrefix[] = "TLS Error - ";

    // The stream must outlive the channel.
    CTlsChannel(CPosixStream& stream, std::chrono::milliseconds timeout);
    ~CTlsChannel() override;
    CTlsChannel(const CTlsChannel&) = delete;
    CTlsChannel& operator=(const CTlsChannel&) = delete;

    // kSockNoError once the server has shown a certificate that is trusted
    // and issued for the host, else the code with ErrorText set.
    int Handshake(const CTlsOptions& options);

    int Send(const char* pData, int nLength, int& nError) override;
    int Receive(char* pBuffer, int nLength, int& nError) override;
    // Sends close_notify, then ends the sending side of the stream.
    int ShutdownSend() override;

    // Why the last failure happened, for the user; empty when none did.
    const std::string& ErrorText() const { return m_strError; }

private:
    // How long the waits inside one call may take together.
    enum class EWaits { kOneDeadline, kEachWaitAnew };

    int Prepare(const CTlsOptions& options);
    int LoadTrust(const CTlsOptions& options);
    bool SetHostCheck();
    // Runs one OpenSSL call, waiting on the stream as often as it asks:
    // the call's positive result, 0 when the peer closed, -1 with nError.
    template <class Call>
    int Pump(Call call, EWaits waits, int& nError);
    int Failed(int nResult, int& nError);
    std::string HandshakeProblem(int nError) const;
    int Refuse(const std::string& strProblem);

    static const BIO_METHOD* StreamMethod();
    static int StreamWrite(BIO* pBio, const char* pData, int nLength);
    static int StreamRead(BIO* pBio, char* pBuffer, int nLength);
    static long StreamControl(BIO* pBio, int nCommand, long nArgument, void* pArgument);

    CPosixStream& m_stream;
    std::chrono::milliseconds m_timeout;
    SslCtxPtr m_pContext;
    SslPtr m_pSsl;
    std::string m_strHost;
    std::string m_strError;
    // The stream's own error behind a failed read or write of OpenSSL's.
    int m_nStreamError = 0;
    // OpenSSL's first queued error of the last failed call.
    unsigned long m_nSslError = 0;
    // The peer has closed its side of the stream.
    bool m_bStreamEnded = false;
    bool m_bEstablished = false;
    // After a fatal error OpenSSL must not be asked to send close_notify.
    bool m_bBroken = false;
};

}  // namespace pelwick
