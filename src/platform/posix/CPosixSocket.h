#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/ISocket.h"
#include "platform/posix/CAbortSignal.h"
#include "platform/posix/CHostResolver.h"
#include "platform/posix/CPosixStream.h"
#include "platform/posix/CTlsChannel.h"

namespace pelwick {

// ISocket on POSIX TCP, with TLS on request. Every wait (name lookup, each
// connect attempt, the TLS handshake, each receive, each stall of a send)
// ends within the time-out.
class CPosixSocket final : public ISocket {
public:
    // TCP ports are 16 bits; port 0 cannot be connected to.
    static constexpr unsigned kMaxPort = 65535;
    // Addresses of one name tried in turn; each may take the whole time-out,
    // so a name with many addresses must not multiply the wait without end.
    static constexpr int kMaxAddressesTried = 4;

    explicit CPosixSocket(std::chrono::milliseconds timeout);
    CPosixSocket(std::chrono::milliseconds timeout, CHostResolver resolver);
    ~CPosixSocket() override;
    CPosixSocket(const CPosixSocket&) = delete;
    CPosixSocket& operator=(const CPosixSocket&) = delete;

    bool Create() override;
    bool Connect(const std::string& strHost, unsigned nPort) override;
    int Send(const char* pData, int nLength) override;
    int Receive(char* pBuffer, int nLength) override;
    void Close() override;
    void ShutdownSend() override;
    int GetLastError() const override;
    bool StartTls(const CTlsOptions& options) override;
    std::string GetTlsError() const override;
    void Abort() override;

private:
    // The layer Send and Receive go through: TLS once started, else the
    // plain stream; none with nError set when there is no connection.
    IByteChannel* Channel(int& nError);
    // Checks the arguments of Send and Receive, then gives the channel.
    IByteChannel* ChannelFor(const char* pBytes, int nLength, int& nError);
    // The spare from Create when its family fits, else a new stream.
    std::unique_ptr<CPosixStream> TakeStreamFor(int nFamily, int& nError);
    int ConnectFirstReachable(const addrinfo* pAddresses);
    // kSockNoError with m_pTls set, else the code with m_strTlsError set.
    int HandshakeOnStream(const CTlsOptions& options);
    bool Fail(int nError);
    // Keeps nError as the last error when the call failed.
    int Recorded(int nResult, int nError);

    // First: the streams below wait on it until they go.
    CAbortSignal m_abort;
    std::chrono::milliseconds m_timeout;
    CHostResolver m_resolver;
    bool m_bCreated = false;
    std::unique_ptr<CPosixStream> m_pSpare;   // made by Create, not yet connected
    std::unique_ptr<CPosixStream> m_pStream;  // the connection, once made
    std::unique_ptr<CTlsChannel> m_pTls;      // over m_pStream, once started
    int m_nLastError = kSockNoError;
    std::string m_strTlsError;
};

}  // namespace pelwick
