/*
 * Checks that another thread cannot take the mutex until its owner has released it as often as it
 * took it, and that a timed wait succeeds once the owner lets go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "mail/CTimedRecursiveMutex.h"

namespace pelwick {
namespace {

using std::chrono::milliseconds;

TEST(TimedRecursiveMutex, OwnerTakesItAgainOthersWaitAtMostTheirTime) {
    CTimedRecursiveMutex mutex;
    ASSERT_TRUE(mutex.try_lock_for(milliseconds(0)));
    ASSERT_TRUE(mutex.try_lock_for(milliseconds(0)));  // nested
    bool bOtherGotIt = true;
    std::thread([&] { bOtherGotIt = mutex.try_lock_for(milliseconds(20)); }).join();
    EXPECT_FALSE(bOtherGotIt);
    mutex.unlock();
    std::thread([&] { bOtherGotIt = mutex.try_lock_for(milliseconds(0)); }).join();
    EXPECT_FALSE(bOtherGotIt);  // one release of two nested takes
    mutex.unlock();
    std::thread([&] {
        bOtherGotIt = mutex.try_lock_for(milliseconds(0));
        // The thread that took the mutex has to release it itself, before it ends and the mutex is
        // destroyed.
        if (bOtherGotIt) mutex.unlock();
    }).join();
    EXPECT_TRUE(bOtherGotIt);
}

TEST(TimedRecursiveMutex, AWaiterGetsItWhenTheOwnerLetsGo) {
    CTimedRecursiveMutex mutex;
    mutex.lock();
    std::atomic<bool> bGotIt{false};
    std::thread waiter([&] {
        // Ten seconds is only an upper bound. The unlock below may come before or after this wait
        // begins, and both orders must end with the waiter holding the mutex.
        bGotIt = mutex.try_lock_for(milliseconds(10000));
        if (bGotIt) mutex.unlock();
    });
    mutex.unlock();
    waiter.join();
    EXPECT_TRUE(bGotIt);
}

}  // namespace
}  // namespace pelwick
