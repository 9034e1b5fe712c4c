#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/main_loop.hpp"

namespace store {
namespace {

// Posted closures run on the thread that iterates the default main context,
// in the order they were posted, also when posted from several threads.
TEST(MainLoop, PostedClosuresRunOnTheMainLoopInOrder) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> seen;
    std::atomic<int> finished = 0;

    runInBackground([&] {
        for (int i = 0; i < 100; ++i) postToMain([&seen, i] { seen.push_back(i); });
        postToMain([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++finished;
            g_main_loop_quit(loop);
        });
    });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);

    ASSERT_EQ(finished, 1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

// A frame clock that never catches up (a spinner on a slow machine) is ready
// at redraw priority all the time; what is posted must still run.
TEST(MainLoop, PostedClosuresRunWhileRedrawsNeverRest) {
    guint redraw = g_idle_add_full(G_PRIORITY_HIGH_IDLE + 20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; },
                                   nullptr, nullptr);
    bool ran = false;
    postToMain([&ran] { ran = true; });
    for (int i = 0; i < 1000 && !ran; ++i) g_main_context_iteration(nullptr, FALSE);
    g_source_remove(redraw);
    EXPECT_TRUE(ran);
}

TEST(MainLoop, BackgroundTasksRunConcurrently) {
    // Two tasks that each wait for the other only finish when both run at once.
    std::atomic<int> arrived = 0;
    std::atomic<int> done = 0;
    for (int i = 0; i < 2; ++i) {
        runInBackground([&] {
            ++arrived;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (arrived < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            ++done;
        });
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(arrived, 2);
}

}  // namespace
}  // namespace store
