// A bounded queue of background work, and its serial form.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "base/work_queue.hpp"
#include "support/run_main_until.hpp"

namespace store {
namespace {

using namespace std::chrono_literals;
using testing::runMainUntil;

// Runs tasks that each stay a while, and tells how many ran at once at most.
struct Occupancy {
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    void task() {
        int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Long enough for the queue to start more tasks if it would.
        std::this_thread::sleep_for(5ms);
        --running;
    }
};

TEST(WorkQueue, RunsAtMostItsThreadsAtOnce) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        Occupancy occupancy;
        std::atomic<int> done = 0;
        {
            WorkQueue queue(threads);
            for (int i = 0; i < 40; ++i) {
                queue.run([&] {
                    occupancy.task();
                    ++done;
                });
            }
            ASSERT_TRUE(runMainUntil([&] { return done == 40; }, 10s));
        }
        EXPECT_LE(occupancy.most, threads);
        if (threads > 1) {
            EXPECT_GT(occupancy.most, 1) << "the tasks ran one by one";
        }
    }
}

// Writes of one dialog: each starts after the one before ended, in the order
// they were given, and their answers come back in that order.
TEST(WorkQueue, OneThreadIsASerialFirstInFirstOutWorker) {
    Alive owner;
    WorkQueue serial(1);
    std::mutex mutex;
    std::vector<int> started, answered;
    std::atomic<bool> overlapping = false;
    std::atomic<int> running = 0;
    for (int i = 0; i < 50; ++i) {
        serial.run(
            owner,
            [&, i] {
                if (++running > 1) overlapping = true;
                {
                    std::lock_guard lock(mutex);
                    started.push_back(i);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --running;
                return i;
            },
            [&answered](int i) { answered.push_back(i); });
    }
    ASSERT_TRUE(runMainUntil([&] { return answered.size() == 50; }, 10s));
    std::vector<int> inOrder(50);
    for (int i = 0; i < 50; ++i) inOrder[i] = i;
    EXPECT_EQ(started, inOrder);
    EXPECT_EQ(answered, inOrder);
    EXPECT_FALSE(overlapping);
}

TEST(WorkQueue, QueuedTasksRunAfterTheQueueIsGone) {
    std::atomic<int> done = 0;
    {
        WorkQueue queue(1);
        for (int i = 0; i < 5; ++i) {
            queue.run([&done] {
                std::this_thread::sleep_for(2ms);
                ++done;
            });
        }
    }
    EXPECT_TRUE(runMainUntil([&] { return done == 5; }, 5s));
}

}  // namespace
}  // namespace store
