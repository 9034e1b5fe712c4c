/*
 * Checks how a Context ends a condition-variable wait: through readiness, cancellation, or a
 * deadline. The waiting cases block in Waiting::waitWith and inspect the returned Status, whose
 * error tells cancellation from expiry. The others derive contexts from one another and check that
 * ending a parent reaches its descendants, while cancelling a child leaves the parent live.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/context.hpp"

namespace store {
namespace {

using namespace std::chrono_literals;

struct Waiting {
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;

    Status waitWith(const Context& ctx) {
        std::unique_lock lock(mutex);
        return ctx.wait(lock, cv, [this] { return ready; });
    }
};

TEST(Context, LiveContextHasNoError) {
    auto ctx = Context::background();
    EXPECT_FALSE(ctx.err());
    EXPECT_FALSE(ctx.deadline());
    EXPECT_EQ(ctx.timeoutMsec(), -1);
}

TEST(Context, WaitEndsWhenReady) {
    Waiting w;
    std::thread producer([&] {
        std::this_thread::sleep_for(20ms);
        // The flag changes under the waiter's mutex, so the change cannot slip between its check
        // of ready and its going to sleep, which would lose the notification.
        std::lock_guard guard(w.mutex);
        w.ready = true;
        w.cv.notify_all();
    });
    EXPECT_TRUE(w.waitWith(Context::background().withTimeout(5s)));
    producer.join();
}

TEST(Context, CancelEndsAWaitAtOnce) {
    Waiting w;
    auto ctx = Context::background().withCancel();
    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        ctx.cancel();
    });
    auto started = std::chrono::steady_clock::now();
    auto result = w.waitWith(ctx);
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "context canceled");
    // Nothing sets ready and this context has no deadline, so the cancel is what ends the wait;
    // without it the test would hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(Context, AlreadyCancelledEndsAWaitWithoutBlocking) {
    Waiting w;
    auto ctx = Context::background().withCancel();
    ctx.cancel();
    auto result = w.waitWith(ctx);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(Context::Canceled));
}

TEST(Context, DeadlineEndsAWaitAndCancelsTheCancellable) {
    Waiting w;
    auto ctx = Context::background().withTimeout(50ms);
    EXPECT_GT(ctx.timeoutMsec(), 0);
    auto started = std::chrono::steady_clock::now();
    auto result = w.waitWith(ctx);
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "context deadline exceeded");
    // The deadline was fixed before started was read, so the measured wait can come out a little
    // under 50ms.
    EXPECT_GE(waited, 45ms);
    EXPECT_LT(waited, 2s);
    // Expiry also trips the GCancellable, so GLib calls given it stop along with the wait.
    EXPECT_TRUE(g_cancellable_is_cancelled(ctx.cancellable()));
}

TEST(Context, CancellingAParentEndsItsChildren) {
    auto parent = Context::background().withCancel();
    auto child = parent.withTimeout(10s);
    auto grandchild = child.withCancel();
    parent.cancel();
    EXPECT_TRUE(g_cancellable_is_cancelled(grandchild.cancellable()));
    EXPECT_EQ(grandchild.err()->text(), "context canceled");
}

TEST(Context, CancellingAChildLeavesTheParentLive) {
    auto parent = Context::background();
    auto child = parent.withCancel();
    child.cancel();
    EXPECT_FALSE(parent.err());
}

TEST(Context, ChildKeepsTheEarlierDeadline) {
    auto parent = Context::background().withTimeout(30ms);
    auto child = parent.withTimeout(10s);
    // A child cannot outlast its parent: asking for 10s under a 30ms parent still ends at the
    // parent's 30ms.
    EXPECT_EQ(child.deadline(), parent.deadline());
    Waiting w;
    auto result = w.waitWith(child);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(Context::DeadlineExceeded));
}

TEST(Context, ExpiredTimeoutIsAlreadyDone) {
    auto ctx = Context::background().withTimeout(0ms);
    ASSERT_TRUE(ctx.err());
    EXPECT_EQ(ctx.err()->text(), "context deadline exceeded");
}

}  // namespace
}  // namespace store
