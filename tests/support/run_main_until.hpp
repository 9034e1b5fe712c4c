#pragma once

// Runs the default main context (where postToMain delivers) until a condition
// holds or a timeout passes.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "base/main_loop.hpp"

namespace store::testing {

// The time this process's threads have spent ready to run but waiting for a
// processor, as the kernel counts it; zero where it does not tell.
inline std::chrono::nanoseconds queuedTime() {
    std::chrono::nanoseconds total{0};
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // "time on a processor, time waiting on a run queue, time slices", in ns.
        std::ifstream stats(task.path() / "schedstat");
        long long running = 0;
        long long waiting = 0;
        if (stats >> running >> waiting) total += std::chrono::nanoseconds(waiting);
    }
    return total;
}

// A timeout that time spent waiting for a processor does not use up, so a
// loaded machine slows a test without failing it; it still ends after
// StretchLimit times its length, so a hang fails.
class LoadBudget {
public:
    static constexpr int StretchLimit = 6;

    explicit LoadBudget(std::chrono::milliseconds length)
        : length_(length), start_(std::chrono::steady_clock::now()), queuedAtStart_(queuedTime()) {}

    bool spent() const {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        // Within its own length a budget cannot be spent: no need to look.
        if (elapsed <= length_) return false;
        return elapsed > StretchLimit * length_ || elapsed - (queuedTime() - queuedAtStart_) > length_;
    }

private:
    std::chrono::milliseconds length_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds queuedAtStart_;
};

// Gives whether done() held in the end; the timeout is a LoadBudget.
inline bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    LoadBudget budget(timeout);
    // A ticking source wakes the blocking iteration to look at the clock.
    guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && !budget.spent()) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

// Lets everything already posted to the main loop run: waits until a closure
// posted after it has run, then runs whatever else is ready.
inline bool drainMainLoop(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto reached = std::make_shared<bool>(false);
    postToMain([reached] { *reached = true; });
    bool drained = runMainUntil([reached] { return *reached; }, timeout);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return drained;
}

// Lets the main context run for a while, for things that should not happen;
// as long again as the process waited for a processor meanwhile.
inline void runMainFor(std::chrono::milliseconds time) {
    runMainUntil([] { return false; }, time);
}

}  // namespace store::testing
