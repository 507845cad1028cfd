#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/INamedMutex.h"

namespace pelwick {

class CLockFileHolder;

// The "PopBoxesAvail" lock shared by every pelwick process of the user: an
// flock on a file in the user's runtime folder. Re-entrant for the thread
// that holds it, like the named mutex it stands for, also across several
// objects of the same path in one process.
class CLockFileMutex : public INamedMutex {
public:
    static constexpr char kFileName[] = "PopBoxesAvail.lock";

    // DefaultPath() unless a path is given.
    CLockFileMutex();
    explicit CLockFileMutex(const std::string& strPath);
    // Releases what this object still holds.
    ~CLockFileMutex() override;
    CLockFileMutex(const CLockFileMutex&) = delete;
    CLockFileMutex& operator=(const CLockFileMutex&) = delete;

    // False when the wait ran out or the file cannot be opened.
    bool Lock(std::chrono::milliseconds wait) override;
    void Unlock() override;

    // $XDG_RUNTIME_DIR/PopBoxesAvail.lock; without that variable the file
    // goes in /tmp/pelwick-<uid>, made private (0700) when missing. Empty
    // when that folder is not a private folder of the user: a lock there
    // could be taken or faked by another user.
    static std::string DefaultPath();
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    std::shared_ptr<CLockFileHolder> m_pHolder;
    std::atomic<int> m_nHeld = 0;  // levels taken through this object
};

}  // namespace pelwick
