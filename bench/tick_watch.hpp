#pragma once

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace store::testing {

// The longest gap between ticks of a 5 ms main-loop timer while it lives:
// how long the main loop stalled, whatever stalled it.
class TickWatch {
public:
    TickWatch() : timer_(g_timeout_add(5, &TickWatch::tick, this)) {}
    ~TickWatch() { g_source_remove(timer_); }
    TickWatch(const TickWatch&) = delete;
    TickWatch& operator=(const TickWatch&) = delete;

    // Forgets the stalls so far, such as those of settling down.
    void reset() { longest_ = {}; }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

private:
    using Clock = std::chrono::steady_clock;

    static gboolean tick(gpointer data) {
        auto& watch = *static_cast<TickWatch*>(data);
        auto now = Clock::now();
        watch.longest_ = std::max(watch.longest_, now - watch.last_);
        watch.last_ = now;
        return G_SOURCE_CONTINUE;
    }

    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
    guint timer_;  // last: it starts ticking once the rest is set
};

}  // namespace store::testing
