#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pelwick {

// Lowers the descriptor limit to the descriptors already open, so the next
// one cannot be made, and puts the limit back when it goes.
class CDescriptorShortage {
public:
    CDescriptorShortage() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int nLowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nLowestFree < 0) return;
        ::close(nLowestFree);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(nLowestFree);
        m_bActive = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~CDescriptorShortage() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    CDescriptorShortage(const CDescriptorShortage&) = delete;
    CDescriptorShortage& operator=(const CDescriptorShortage&) = delete;

    bool Active() const { return m_bActive; }

private:
    rlimit m_saved{};
    bool m_bActive = false;
};

}  // namespace pelwick
