#include "app/loop_probe.hpp"

#include <time.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <format>
#include <string>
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

// The phases of a frame whose main-thread time is told apart.
constexpr std::array FramePhases{"flush-events", "before-paint", "update", "layout", "paint"};

struct Probe {
    Clock::time_point lastTick = Clock::now();
    double lastTickCpu = threadCpuMs();
    double frameBeganCpu = 0;
    // Main-thread time at the end of each phase this frame ran, 0 for one it skipped.
    std::array<double, FramePhases.size()> phaseEndedCpu{};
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

// "frame CPU PHASE MS ...": each phase the frame ran after its first, with what it took
// from the end of the phase before (the window's own handlers run before these,
// connected later, so a phase's mark falls at its end).
std::string frameMark(const Probe& probe, double endedCpu) {
    std::string mark = std::format("frame {:.2f}", endedCpu - probe.frameBeganCpu);
    double previous = probe.frameBeganCpu;
    for (std::size_t i = 0; i < FramePhases.size(); ++i) {
        if (probe.phaseEndedCpu[i] == 0) continue;
        if (i > 0) mark += std::format(" {} {:.2f}", FramePhases[i], probe.phaseEndedCpu[i] - previous);
        previous = probe.phaseEndedCpu[i];
    }
    return mark;
}

// A frame starts at the end of the first phase it runs (the frame clock emits
// only the phases something asked for) and ends after painting.
void watchFrames(GtkWidget* window, Probe& probe) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    for (std::size_t i = 0; i < FramePhases.size(); ++i) {
        connectSignal(clock, FramePhases[i], [&probe, i](GdkFrameClock*) {
            double now = threadCpuMs();
            if (!probe.inFrame) {
                probe.frameBeganCpu = now;
                probe.phaseEndedCpu.fill(0);
            }
            probe.inFrame = true;
            probe.phaseEndedCpu[i] = now;
        });
    }
    connectSignal(clock, "after-paint", [&probe](GdkFrameClock*) {
        if (!std::exchange(probe.inFrame, false)) return;
        markMoment(frameMark(probe, threadCpuMs()));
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
