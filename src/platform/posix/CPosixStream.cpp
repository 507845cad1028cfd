#include "platform/posix/CPosixStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ISocket.h"
#include "platform/posix/MapSocketError.h"

namespace pelwick {

namespace {

// A send to a peer that has gone must fail, not raise SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;

bool WouldBlock(int nErrno) { return nErrno == EAGAIN || nErrno == EWOULDBLOCK; }

// The result of one send or recv: bytes, or -1 with the mapped error.
int Outcome(ssize_t nResult, int& nError) {
    if (nResult >= 0) return static_cast<int>(nResult);
    nError = WouldBlock(errno) ? kSockEWOULDBLOCK : MapSocketError(errno);
    return -1;
}

}  // namespace

std::unique_ptr<CPosixStream> CPosixStream::Open(int nFamily, std::chrono::milliseconds timeout,
                                                 const CAbortSignal& abort, int& nError) {
    const int nDescriptor = ::socket(nFamily, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nDescriptor < 0) {
        nError = MapSocketError(errno);
        return nullptr;
    }
    // Commands are short lines, each answered before the next: no batching.
    // Only speed depends on it, so a refusal is not a failure.
    const int nOn = 1;
    ::setsockopt(nDescriptor, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
    return std::unique_ptr<CPosixStream>(new CPosixStream(nDescriptor, nFamily, timeout, abort));
}

CPosixStream::CPosixStream(int nDescriptor, int nFamily, std::chrono::milliseconds timeout,
                           const CAbortSignal& abort)
    : m_nDescriptor(nDescriptor), m_nFamily(nFamily), m_timeout(timeout), m_abort(abort) {}

CPosixStream::~CPosixStream() { ::close(m_nDescriptor); }

int CPosixStream::Connect(const sockaddr* pAddress, socklen_t nAddressLength) {
    if (::connect(m_nDescriptor, pAddress, nAddressLength) == 0) return kSockNoError;
    // An interrupted connect goes on in the background, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) return MapSocketError(errno);
    const int nError = WaitFor(POLLOUT, CDeadline(m_timeout));
    return nError != kSockNoError ? nError : ConnectResult();
}

int CPosixStream::ConnectResult() const {
    int nPending = 0;
    socklen_t nSize = sizeof nPending;
    if (::getsockopt(m_nDescriptor, SOL_SOCKET, SO_ERROR, &nPending, &nSize) != 0) {
        return MapSocketError(errno);
    }
    return MapSocketError(nPending);
}

int CPosixStream::WaitFor(short nEvents, const CDeadline& deadline) const {
    return m_abort.WaitFor(m_nDescriptor, nEvents, deadline);
}

int CPosixStream::SendSome(const char* pData, int nLength, int& nError) {
    ssize_t nResult;
    do {
        nResult = ::send(m_nDescriptor, pData, static_cast<size_t>(nLength), kSendFlags);
    } while (nResult < 0 && errno == EINTR);
    return Outcome(nResult, nError);
}

int CPosixStream::ReceiveSome(char* pBuffer, int nLength, int& nError) {
    // untrusted: the bytes are the peer's, unchecked; callers parse them.
    ssize_t nResult;
    do {
        nResult = ::recv(m_nDescriptor, pBuffer, static_cast<size_t>(nLength), 0);
    } while (nResult < 0 && errno == EINTR);
    return Outcome(nResult, nError);
}

int CPosixStream::Send(const char* pData, int nLength, int& nError) {
    int nSent = 0;
    while (nSent < nLength) {
        const int nResult = SendSome(pData + nSent, nLength - nSent, nError);
        if (nResult > 0) {
            nSent += nResult;
            continue;
        }
        // A send that moves nothing and reports nothing must not loop.
        if (nResult == 0) nError = kSockUnknown;
        if (nError != kSockEWOULDBLOCK) return -1;
        // Each wait for room gets the whole time-out: a peer that keeps
        // taking bytes is still answering, and the length bounds the waits.
        nError = WaitFor(POLLOUT, CDeadline(m_timeout));
        if (nError != kSockNoError) return -1;
    }
    return nSent;
}

int CPosixStream::Receive(char* pBuffer, int nLength, int& nError) {
    const CDeadline deadline(m_timeout);
    for (;;) {
        const int nResult = ReceiveSome(pBuffer, nLength, nError);
        if (nResult >= 0 || nError != kSockEWOULDBLOCK) return nResult;
        nError = WaitFor(POLLIN, deadline);
        if (nError != kSockNoError) return -1;
    }
}

int CPosixStream::ShutdownSend() {
    return ::shutdown(m_nDescriptor, SHUT_WR) == 0 ? kSockNoError : MapSocketError(errno);
}

}  // namespace pelwick
