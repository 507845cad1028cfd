/*
 * Opens the descriptors a spawned child and its parent talk through, and closes each exactly once.
 */
#include "integration/CChildStreams.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelwick::test {

namespace {

// The reset to -1 makes a second close harmless, so the destructor can run after CloseIn or
// CloseChildEnds.
void CloseFd(int& nFd) {
    if (nFd >= 0) ::close(nFd);
    nFd = -1;
}

}  // namespace

CChildStreams::CChildStreams() {
    // Close-on-exec keeps the parent's ends out of the child; its own copy of m_in[0] would hold
    // back end of input.
    m_bOk = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_in.data()) == 0 &&
            ::pipe2(m_out.data(), O_CLOEXEC) == 0 && ::pipe2(m_err.data(), O_CLOEXEC) == 0;
}

CChildStreams::~CChildStreams() {
    for (auto* pPair : {&m_in, &m_out, &m_err}) {
        CloseFd((*pPair)[0]);
        CloseFd((*pPair)[1]);
    }
}

void CChildStreams::AddTo(posix_spawn_file_actions_t& actions) const {
    ::posix_spawn_file_actions_adddup2(&actions, m_in[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, m_out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, m_err[1], STDERR_FILENO);
}

void CChildStreams::CloseChildEnds() {
    CloseFd(m_in[1]);
    CloseFd(m_out[1]);
    CloseFd(m_err[1]);
}

void CChildStreams::CloseIn() { CloseFd(m_in[0]); }

}  // namespace pelwick::test
