/*
 * Runs one serving function on its own thread and lets it wait on sockets in short slices. The
 * constructor opens the port, Start launches the thread, and the serving function waits through
 * AcceptNext and AwaitInput, which both give up once Running turns false. Stop relies on that,
 * because its join returns only when the function does.
 */
#include "integration/CServerThread.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "integration/LoopbackPort.h"

namespace pelwick::test {

namespace {

// How often the server looks at the stop flag.
constexpr int kSliceMs = 50;

}  // namespace

CServerThread::CServerThread(std::chrono::seconds lifetime, int nBacklog)
    : m_tmEnd(std::chrono::steady_clock::now() + lifetime) {
    m_nPort = BindLoopbackPort(m_nListenFd);
    if (m_nPort == 0 || ::listen(m_nListenFd, nBacklog) != 0) m_nPort = 0;
}

CServerThread::~CServerThread() {
    Stop();
    // Closed only after the join, since the thread may still be polling this descriptor.
    if (m_nListenFd >= 0) ::close(m_nListenFd);
}

void CServerThread::Start(std::function<void()> serve) {
    if (m_nPort != 0) m_thread = std::thread(std::move(serve));
}

void CServerThread::Stop() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
}

bool CServerThread::Running() const {
    return !m_bStop && std::chrono::steady_clock::now() < m_tmEnd;
}

bool CServerThread::AwaitInput(int nFd) const {
    while (Running()) {
        pollfd pfd{nFd, POLLIN, 0};
        // A hang-up also counts as input; the caller's recv then sees the end.
        if (::poll(&pfd, 1, kSliceMs) > 0) return true;
    }
    return false;
}

int CServerThread::AcceptNext() const {
    while (AwaitInput(m_nListenFd)) {
        const int nFd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd >= 0) return nFd;
    }
    return -1;
}

bool SendAll(int nFd, const char* pData, std::size_t nSize) {
    std::size_t nSent = 0;
    while (nSent < nSize) {
        // send may take only part of the data, hence the loop.
        const ssize_t n = ::send(nFd, pData + nSent, nSize - nSent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nSent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace pelwick::test
