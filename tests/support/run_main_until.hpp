#pragma once

// Runs the default main context (where postToMain delivers) until a condition
// holds or a timeout passes.

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>

#include "base/main_loop.hpp"

namespace store::testing {

// Gives whether done() held in the end.
inline bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    // A ticking source wakes the blocking iteration to look at the clock.
    guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, TRUE);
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

// Lets the main context run for a while, for things that should not happen.
inline void runMainFor(std::chrono::milliseconds time) {
    runMainUntil([] { return false; }, time);
}

}  // namespace store::testing
