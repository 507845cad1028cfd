#pragma once

#include <sys/socket.h>

#include <chrono>
#include <memory>

#include "platform/posix/CAbortSignal.h"
#include "platform/posix/CDeadline.h"
#include "platform/posix/IByteChannel.h"

namespace pelwick {

// One non-blocking TCP descriptor whose every wait is bounded by the
// time-out: the plain layer under CPosixSocket. A TLS layer drives the same
// descriptor through SendSome, ReceiveSome and WaitFor, which keep the
// no-SIGPIPE send and the bounded waits in one place.
class CPosixStream final : public IByteChannel {
public:
    // An unconnected stream socket of the family; none, with nError set,
    // when the system cannot make one. Its waits also end when the signal,
    // which must outlive it, is raised.
    static std::unique_ptr<CPosixStream> Open(int nFamily, std::chrono::milliseconds timeout,
                                              const CAbortSignal& abort, int& nError);

    ~CPosixStream() override;
    CPosixStream(const CPosixStream&) = delete;
    CPosixStream& operator=(const CPosixStream&) = delete;

    int Family() const { return m_nFamily; }
    int Descriptor() const { return m_nDescriptor; }

    // kSockNoError once connected, else the code; waits at most the time-out.
    int Connect(const sockaddr* pAddress, socklen_t nAddressLength);

    // kSockNoError when one of the poll events is ready before the deadline;
    // kSockECONNABORTED once the abort signal is raised.
    int WaitFor(short nEvents, const CDeadline& deadline) const;
    // One attempt that does not wait: bytes moved, or -1 with nError set
    // (kSockEWOULDBLOCK when the call would have had to wait).
    int SendSome(const char* pData, int nLength, int& nError);
    int ReceiveSome(char* pBuffer, int nLength, int& nError);

    int Send(const char* pData, int nLength, int& nError) override;
    int Receive(char* pBuffer, int nLength, int& nError) override;
    int ShutdownSend() override;

private:
    CPosixStream(int nDescriptor, int nFamily, std::chrono::milliseconds timeout,
                 const CAbortSignal& abort);
    // The outcome of a connect that was in progress.
    int ConnectResult() const;

    int m_nDescriptor;
    int m_nFamily;
    std::chrono::milliseconds m_timeout;
    const CAbortSignal& m_abort;
};

}  // namespace pelwick
