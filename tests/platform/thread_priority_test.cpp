/*
 * Lowering priority from inside a worker thread raises that worker's nice value, while the main
 * thread and a thread started afterwards keep the starting value.
 */
#include "platform/thread_priority.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(ThreadPriority, LowersOnlyTheCallingThread) {
    const int before = platform::ThisThreadNice();
    int inside = before;
    int startedAfter = before;
    std::thread worker([&] {
        platform::LowerThisThreadPriority();
        inside = platform::ThisThreadNice();
    });
    worker.join();
    std::thread next([&] { startedAfter = platform::ThisThreadNice(); });
    next.join();
    // A rise is only checked when the starting value is below 19.
    if (before < 19) {
        EXPECT_GT(inside, before);
    }
    EXPECT_EQ(platform::ThisThreadNice(), before);
    EXPECT_EQ(startedAfter, before);  // a later thread from here starts at normal again
}

}  // namespace
