// The cost of showing a results grid: CardGrid::show of 200 and 2,000 package
// cards until the grid holds them all and is drawn, against a flow box of as
// many plain labels added at once; and the longest main-loop iteration
// meanwhile, which is what a person feels as a stall.
//
//   build/default/bench/bench-explore-grid
//
// Compare Cards/N with Labels/N of the same run (real_time) and read
// "longest_iteration_cpu_ms" (should stay below 50 whatever N): this thread's
// CPU time in its longest iteration, which a busy machine does not inflate.
// "longest_iteration_ms" is the same in wall-clock time. Either leaves out
// an iteration's wait for something to do.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <format>
#include <functional>
#include <vector>

#include "support/fake_host.hpp"
#include "ui/widgets/card_grid.hpp"
#include "ui_bench_main.hpp"

namespace store {
namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Longest {
    double wallMs = 0;
    double cpuMs = 0;
    void add(const Longest& other) {
        wallMs = std::max(wallMs, other.wallMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
    }
    void report(benchmark::State& state) const {
        state.counters["longest_iteration_ms"] = wallMs;
        state.counters["longest_iteration_cpu_ms"] = cpuMs;
    }
};

// One main-loop iteration, as g_main_context_iteration runs it; gives the
// time its sources took, the wait for them to be ready left out.
Longest iterate() {
    GMainContext* context = g_main_context_default();
    g_main_context_acquire(context);
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(16);
    gint timeout = 0;
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size())) {
        fds.resize(static_cast<std::size_t>(count));
    }
    g_main_context_get_poll_func(context)(fds.data(), static_cast<guint>(count), timeout);
    auto wall = Clock::now();
    double cpu = threadCpuMs();
    if (g_main_context_check(context, priority, fds.data(), count)) g_main_context_dispatch(context);
    g_main_context_release(context);
    return {std::chrono::duration<double, std::milli>(Clock::now() - wall).count(), threadCpuMs() - cpu};
}

std::vector<ui::ListedHit> hits(int count) {
    std::vector<ui::ListedHit> results;
    for (int i = 0; i < count; ++i) {
        ui::ListedHit r;
        r.ID = std::format("org.example.App{:05}", i);
        r.AppID = r.ID;
        r.Name = std::format("App {}", i);
        r.Summary = "A program that does one thing well";
        r.Backend = i % 3 == 0 ? "apt" : "flatpak";
        results.push_back(std::move(r));
    }
    return results;
}

// Runs start inside a main-loop iteration, as a reply would be shown, then
// the main loop until done() holds and a frame was painted after that; gives
// the longest single iteration.
Longest iterateUntilPainted(GtkWidget* window, const std::function<void()>& start,
                            const std::function<bool()>& done) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    bool painted = false;
    gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                              &painted);
    bool started = false;
    auto begin = [&] {
        start();
        started = true;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<decltype(begin)*>(data))();
            return G_SOURCE_REMOVE;
        },
        &begin, nullptr);
    Longest longest;
    bool wasDone = false;
    while (!wasDone || !painted) {
        if (started && !wasDone && done()) {
            wasDone = true;
            painted = false;
            gtk_widget_queue_draw(window);
        }
        longest.add(iterate());
    }
    g_signal_handler_disconnect(clock, handler);
    return longest;
}

void settle(GtkWidget* window) {
    iterateUntilPainted(window, [] {}, [] { return true; });
}

void Cards(benchmark::State& state) {
    testing::FakeHost host;
    ui::CardGrid grid(host, [](const SearchResult&) {});
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(grid.widget(), "Results"));
    gtk_window_present(host.gtkWindow());
    GtkWidget* window = GTK_WIDGET(host.gtkWindow());
    settle(window);
    auto results = hits(static_cast<int>(state.range(0)));
    // Whether the grid holds every result: a new list fills in over a few frames.
    auto whole = [&] {
        return g_list_model_get_n_items(G_LIST_MODEL(gtk_grid_view_get_model(grid.gridView()))) == results.size();
    };
    // Once untimed: the first cards load the theme's icons and styles.
    iterateUntilPainted(window, [&] { grid.show(results); }, whole);
    grid.clear();
    settle(window);
    Longest longest;
    Longest clearing;
    for (auto _ : state) {
        longest.add(iterateUntilPainted(window, [&] { grid.show(results); }, whole));
        state.PauseTiming();
        clearing.add(iterateUntilPainted(window, [&] { grid.clear(); }, [] { return true; }));
        state.ResumeTiming();
    }
    longest.report(state);
    // What a new answer costs before its own cards: dropping the last one's.
    state.counters["longest_clear_iteration_cpu_ms"] = clearing.cpuMs;
}

void Labels(benchmark::State& state) {
    testing::FakeHost host;
    GtkWidget* flow = gtk_flow_box_new();
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), flow);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(scroller, "Labels"));
    gtk_window_present(host.gtkWindow());
    GtkWidget* window = GTK_WIDGET(host.gtkWindow());
    settle(window);
    auto results = hits(static_cast<int>(state.range(0)));
    auto fill = [&] {
        for (const auto& r : results) gtk_flow_box_append(GTK_FLOW_BOX(flow), gtk_label_new(r.Name.c_str()));
    };
    Longest longest;
    for (auto _ : state) {
        longest.add(iterateUntilPainted(window, fill, [] { return true; }));
        state.PauseTiming();
        gtk_flow_box_remove_all(GTK_FLOW_BOX(flow));
        settle(window);
        state.ResumeTiming();
    }
    longest.report(state);
}

BENCHMARK(Cards)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Labels)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace store

STORE_UI_BENCHMARK_MAIN()
