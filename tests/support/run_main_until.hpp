#pragma once

// Runs the default main context (where postToMain delivers) until a condition
// holds or a timeout passes.

#include <glib.h>

#include <chrono>
#include <functional>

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

// Lets the main context run for a while, for things that should not happen.
inline void runMainFor(std::chrono::milliseconds time) {
    runMainUntil([] { return false; }, time);
}

}  // namespace store::testing
