#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/ISocket.h"
#include "platform/posix/CHostResolver.h"
#include "platform/posix/CPosixStream.h"

namespace pelwick {

// ISocket on POSIX TCP. Every wait (name lookup, each connect attempt, each
// receive, each stall of a send) ends within the time-out.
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

private:
    // The layer Send and Receive go through, or none with nError set when
    // there is no connection. A TLS layer over m_pStream would be returned
    // here in place of the plain stream.
    IByteChannel* Channel(int& nError);
    // Checks the arguments of Send and Receive, then gives the channel.
    IByteChannel* ChannelFor(const char* pBytes, int nLength, int& nError);
    // The spare from Create when its family fits, else a new stream.
    std::unique_ptr<CPosixStream> TakeStreamFor(int nFamily, int& nError);
    int ConnectFirstReachable(const addrinfo* pAddresses);
    bool Fail(int nError);
    // Keeps nError as the last error when the call failed.
    int Recorded(int nResult, int nError);

    std::chrono::milliseconds m_timeout;
    CHostResolver m_resolver;
    bool m_bCreated = false;
    std::unique_ptr<CPosixStream> m_pSpare;   // made by Create, not yet connected
    std::unique_ptr<CPosixStream> m_pStream;  // the connection, once made
    int m_nLastError = kSockNoError;
};

}  // namespace pelwick
