/*
 * Checks a mutex built on a lock file, from the side of other descriptors, other threads and other
 * mutex objects on the same path. A second descriptor locked with flock plays the foreign process,
 * because such locks belong to the open file description and so conflict even inside one process.
 * Short waits are used where the lock should be refused or be free at once, long ones where the
 * test depends on getting it. The last test looks at the default path and at the folder made for
 * it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "CScopedEnvironment.h"
#include "platform/qt/CLockFileMutex.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;

// A wait that is meant to run out.
constexpr auto kShortWait = 50ms;
// A wait that must not run out in a passing test.
constexpr auto kLongWait = 10s;

// Another process's view of the lock: a descriptor of its own.
class CForeignHolder {
public:
    // Creating the file if needed lets either side come first.
    explicit CForeignHolder(const std::string& strPath)
        : m_nFd(open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~CForeignHolder() {
        if (m_nFd >= 0) close(m_nFd);
    }
    // The non-blocking flag makes a held lock an immediate false instead of a hang.
    bool TryLock() { return flock(m_nFd, LOCK_EX | LOCK_NB) == 0; }
    void Unlock() { flock(m_nFd, LOCK_UN); }

private:
    int m_nFd;
};

class LockFileMutexTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.filePath("PopBoxesAvail.lock").toStdString(); }
    QTemporaryDir m_folder;
};

TEST_F(LockFileMutexTest, AHeldLockShutsOutOtherDescriptorsUntilReleased) {
    CLockFileMutex mutex(Path());
    CForeignHolder other(Path());
    ASSERT_TRUE(mutex.Lock(kLongWait));
    EXPECT_FALSE(other.TryLock());
    mutex.Unlock();
    EXPECT_TRUE(other.TryLock());
    // And the other way round: the mutex waits its time and gives up.
    EXPECT_FALSE(mutex.Lock(kShortWait));
    other.Unlock();
    EXPECT_TRUE(mutex.Lock(kShortWait));
    mutex.Unlock();
}

TEST_F(LockFileMutexTest, AWaitingLockGetsTheFileWhenTheOtherHolderLetsGo) {
    CLockFileMutex mutex(Path());
    CForeignHolder other(Path());
    ASSERT_TRUE(other.TryLock());
    // The release comes after about 50 ms, well inside the 10 s the main thread is ready to wait.
    std::thread releaser([&] {
        std::this_thread::sleep_for(kShortWait);
        other.Unlock();
    });
    // An EXPECT lets the test go on to the join; leaving with the thread unjoined would end the
    // program.
    EXPECT_TRUE(mutex.Lock(kLongWait));
    releaser.join();
    mutex.Unlock();
}

TEST_F(LockFileMutexTest, TheHoldingThreadMayTakeItAgainThroughAnyObjectOfThePath) {
    // The main frame holds it during start-up while an agent's handler takes it.
    CLockFileMutex frame(Path());
    CLockFileMutex agent(Path());
    CForeignHolder other(Path());
    ASSERT_TRUE(frame.Lock(kLongWait));
    ASSERT_TRUE(frame.Lock(kShortWait));
    // The levels are counted across objects: two through one and one through the other make three,
    // so the file stays locked after two releases and is freed by the third.
    ASSERT_TRUE(agent.Lock(kShortWait));
    agent.Unlock();
    frame.Unlock();
    EXPECT_FALSE(other.TryLock()) << "released before the last level";
    frame.Unlock();
    EXPECT_TRUE(other.TryLock());
}

TEST_F(LockFileMutexTest, AnotherThreadWaitsForTheHolder) {
    CLockFileMutex mine(Path());
    ASSERT_TRUE(mine.Lock(kLongWait));
    // It starts as true so that the check fails if the thread never stores its result.
    std::atomic<bool> bTakenWhileHeld{true};
    std::thread([&] {
        CLockFileMutex theirs(Path());
        bTakenWhileHeld = theirs.Lock(kShortWait);
        theirs.Unlock();  // a no-op when not taken
    }).join();
    EXPECT_FALSE(bTakenWhileHeld);

    std::atomic<bool> bTakenAfter{false};
    std::thread waiter([&] {
        CLockFileMutex theirs(Path());
        bTakenAfter = theirs.Lock(kLongWait);
        if (bTakenAfter) theirs.Unlock();
    });
    // The pause gives the waiter time to block first, so the release is likely to meet a thread
    // already waiting.
    std::this_thread::sleep_for(kShortWait);
    mine.Unlock();
    waiter.join();
    EXPECT_TRUE(bTakenAfter);
}

TEST_F(LockFileMutexTest, OnlyTheHolderReleasesAndDyingReleasesWhatItHeld) {
    CForeignHolder other(Path());
    {
        CLockFileMutex mutex(Path());
        mutex.Unlock();  // not held: nothing to release
        ASSERT_TRUE(mutex.Lock(kLongWait));
        ASSERT_TRUE(mutex.Lock(kLongWait));
        std::thread([&] { mutex.Unlock(); }).join();  // not the holder
        EXPECT_FALSE(other.TryLock());
    }
    // The mutex was destroyed with two levels held and no valid Unlock, and both are gone.
    EXPECT_TRUE(other.TryLock());
}

TEST_F(LockFileMutexTest, AFileThatCannotBeOpenedIsNoLock) {
    CLockFileMutex mutex(m_folder.filePath("missing/folder/x.lock").toStdString());
    EXPECT_FALSE(mutex.Lock(kShortWait));
    CLockFileMutex unnamed{std::string()};
    EXPECT_FALSE(unnamed.Lock(kShortWait));
}

TEST(LockFileMutexPathTest, LivesInTheRuntimeFolderOrAPrivateOneInTmp) {
    CScopedEnvironment env;
    // Nothing here creates this folder; the expected path is simply the variable's value with the
    // file name added.
    env.Set("XDG_RUNTIME_DIR", "/run/user/4711");
    EXPECT_EQ(CLockFileMutex::DefaultPath(), "/run/user/4711/PopBoxesAvail.lock");

    env.Unset("XDG_RUNTIME_DIR");
    const std::string strFolder = "/tmp/pelwick-" + std::to_string(geteuid());
    EXPECT_EQ(CLockFileMutex::DefaultPath(), strFolder + "/PopBoxesAvail.lock");
    struct stat info {};
    // Unlike stat, lstat does not follow a symbolic link, so a link placed under this name would
    // fail the folder check below.
    ASSERT_EQ(lstat(strFolder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: the owner has all rights,
    // others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
}

}  // namespace
}  // namespace pelwick::test
