#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pelwick {

// This process's hold on one lock file. flock excludes other processes but
// not a second descriptor of the same process in the same way a named mutex
// does, so every CLockFileMutex of a path shares one holder: the thread that
// owns it may take it again (counted), other threads wait their turn, and
// only the first take and the last release touch the file.
class CLockFileHolder {
public:
    static std::shared_ptr<CLockFileHolder> ForPath(const std::string& strPath);

    ~CLockFileHolder();
    CLockFileHolder(const CLockFileHolder&) = delete;
    CLockFileHolder& operator=(const CLockFileHolder&) = delete;

    bool Lock(std::chrono::milliseconds wait);
    // By the owning thread; another thread's call changes nothing and
    // gives false.
    bool Unlock();
    // One level, whichever thread holds it: for a mutex object that dies
    // still holding the lock.
    void Release();

private:
    explicit CLockFileHolder(std::string strPath);
    bool TakeFile(std::chrono::steady_clock::time_point deadline);
    void ReleaseLevel();

    const std::string m_strPath;
    int m_nFd = -1;
    std::mutex m_mutex;
    std::condition_variable m_cvFree;
    std::thread::id m_owner;
    int m_nDepth = 0;
};

}  // namespace pelwick
