#include "platform/qt/CLockFileHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/posix/CDeadline.h"

namespace pelwick {

namespace {

// How often a lock held by another process is tried again: short against
// a person's click, long enough not to spin.
constexpr auto kRetryInterval = std::chrono::milliseconds(10);

}  // namespace

std::shared_ptr<CLockFileHolder> CLockFileHolder::ForPath(const std::string& strPath) {
    static std::mutex s_mutex;
    static std::map<std::string, std::weak_ptr<CLockFileHolder>> s_holders;
    const std::lock_guard<std::mutex> guard(s_mutex);
    std::shared_ptr<CLockFileHolder> pHolder = s_holders[strPath].lock();
    if (!pHolder) {
        pHolder.reset(new CLockFileHolder(strPath));
        s_holders[strPath] = pHolder;
    }
    return pHolder;
}

CLockFileHolder::CLockFileHolder(std::string strPath) : m_strPath(std::move(strPath)) {}

CLockFileHolder::~CLockFileHolder() {
    if (m_nFd >= 0) close(m_nFd);  // also drops a flock still held
}

bool CLockFileHolder::Lock(std::chrono::milliseconds wait) {
    const auto deadline = CDeadline(wait).When();
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    if (m_owner == self) {
        ++m_nDepth;
        return true;
    }
    if (!m_cvFree.wait_until(lock, deadline, [this] { return m_owner == std::thread::id(); }))
        return false;
    // Claimed for this thread while the file is tried without the mutex,
    // so other threads keep waiting and Unlock is not blocked meanwhile.
    m_owner = self;
    lock.unlock();
    const bool bTaken = TakeFile(deadline);
    lock.lock();
    if (!bTaken) {
        m_owner = std::thread::id();
        m_cvFree.notify_one();
        return false;
    }
    m_nDepth = 1;
    return true;
}

bool CLockFileHolder::Unlock() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_owner != std::this_thread::get_id() || m_nDepth == 0) return false;
    ReleaseLevel();
    return true;
}

void CLockFileHolder::Release() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_nDepth > 0) ReleaseLevel();
}

void CLockFileHolder::ReleaseLevel() {
    if (--m_nDepth > 0) return;
    flock(m_nFd, LOCK_UN);
    m_owner = std::thread::id();
    m_cvFree.notify_one();
}

bool CLockFileHolder::TakeFile(std::chrono::steady_clock::time_point deadline) {
    if (m_nFd < 0) {
        m_nFd = open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_nFd < 0) return false;
    }
    for (;;) {
        if (flock(m_nFd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kRetryInterval, deadline - now));
    }
}

}  // namespace pelwick
