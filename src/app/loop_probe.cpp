#include "app/loop_probe.hpp"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <format>
#include <utility>

#include "base/signal.hpp"
#include "base/startup_marks.hpp"

namespace store::app {

namespace {

constexpr guint TickMs = 5;
constexpr double ReportedStallMs = 10;

using Clock = std::chrono::steady_clock;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Probe {
    Clock::time_point lastTick = Clock::now();
    double lastTickCpu = threadCpuMs();
    double frameBeganCpu = 0;
    bool inFrame = false;
};

gboolean tick(gpointer data) {
    auto& probe = *static_cast<Probe*>(data);
    auto now = Clock::now();
    double cpu = threadCpuMs();
    double wall = std::chrono::duration<double, std::milli>(now - probe.lastTick).count();
    if (wall > ReportedStallMs) markMoment(std::format("stall {:.1f} {:.1f}", wall, cpu - probe.lastTickCpu));
    probe.lastTick = now;
    probe.lastTickCpu = cpu;
    return G_SOURCE_CONTINUE;
}

// A frame starts with the first phase it runs (the frame clock emits only the
// phases something asked for) and ends after painting.
void watchFrames(GtkWidget* window, Probe& probe) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    for (const char* phase : {"flush-events", "before-paint", "update", "layout", "paint"}) {
        connectSignal(clock, phase, [&probe](GdkFrameClock*) {
            if (!probe.inFrame) probe.frameBeganCpu = threadCpuMs();
            probe.inFrame = true;
        });
    }
    connectSignal(clock, "after-paint", [&probe](GdkFrameClock*) {
        if (!std::exchange(probe.inFrame, false)) return;
        markMoment(std::format("frame {:.2f}", threadCpuMs() - probe.frameBeganCpu));
    });
}

}  // namespace

void probeMainLoopIfAsked(GtkWindow* window) {
    const char* asked = std::getenv("STORE_LOOP_PROBE");
    if (asked == nullptr || *asked == '\0' || !marksWanted()) return;
    // Lives as long as the program: it watches until the end.
    auto* probe = new Probe;
    g_timeout_add(TickMs, tick, probe);
    if (gtk_widget_get_realized(GTK_WIDGET(window))) {
        watchFrames(GTK_WIDGET(window), *probe);
    } else {
        connectSignal(window, "realize", [probe](GtkWidget* w) { watchFrames(w, *probe); });
    }
}

}  // namespace store::app
