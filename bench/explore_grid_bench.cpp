// The cost of showing a results grid: CardGrid::show of 200 and 2,000 package
// cards until the grid is drawn, against a flow box of as many plain labels
// added at once; and the longest main-loop iteration meanwhile, which is what
// a person feels as a stall.
//
//   build/default/bench/bench-explore-grid
//
// Compare Cards/N with Labels/N of the same run (real_time) and read
// "longest_iteration_ms" (should stay below 50 whatever N).

#include <chrono>
#include <format>

#include "support/fake_host.hpp"
#include "ui/card_grid.hpp"
#include "ui_bench_main.hpp"

namespace store {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<SearchResult> hits(int count) {
    std::vector<SearchResult> results;
    for (int i = 0; i < count; ++i) {
        SearchResult r;
        r.ID = std::format("org.example.App{:05}", i);
        r.AppID = r.ID;
        r.Name = std::format("App {}", i);
        r.Summary = "A program that does one thing well";
        r.Backend = i % 3 == 0 ? "apt" : "flatpak";
        results.push_back(std::move(r));
    }
    return results;
}

// Runs the main loop until done() holds and a frame was painted after that;
// gives the longest single iteration.
double iterateUntilPainted(GtkWidget* window, const std::function<bool()>& done) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    bool painted = false;
    gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                              &painted);
    double longest = 0;
    bool wasDone = false;
    while (!wasDone || !painted) {
        if (!wasDone && done()) {
            wasDone = true;
            painted = false;
            gtk_widget_queue_draw(window);
        }
        auto start = Clock::now();
        g_main_context_iteration(nullptr, TRUE);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    g_signal_handler_disconnect(clock, handler);
    return longest;
}

void Cards(benchmark::State& state) {
    testing::FakeHost host;
    ui::CardGrid grid(host, [](const SearchResult&) {});
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(grid.widget(), "Results"));
    gtk_window_present(host.gtkWindow());
    iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; });
    auto results = hits(static_cast<int>(state.range(0)));
    // Once untimed: the first cards load the theme's icons and styles.
    grid.show(results);
    iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; });
    grid.clear();
    double longest = 0;
    for (auto _ : state) {
        grid.show(results);
        longest = std::max(longest, iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; }));
        state.PauseTiming();
        grid.clear();
        iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; });
        state.ResumeTiming();
    }
    state.counters["longest_iteration_ms"] = longest;
}

void Labels(benchmark::State& state) {
    testing::FakeHost host;
    GtkWidget* flow = gtk_flow_box_new();
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), flow);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(scroller, "Labels"));
    gtk_window_present(host.gtkWindow());
    iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; });
    auto results = hits(static_cast<int>(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        for (const auto& r : results) gtk_flow_box_append(GTK_FLOW_BOX(flow), gtk_label_new(r.Name.c_str()));
        longest = std::max(longest, iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; }));
        state.PauseTiming();
        gtk_flow_box_remove_all(GTK_FLOW_BOX(flow));
        iterateUntilPainted(GTK_WIDGET(host.gtkWindow()), [] { return true; });
        state.ResumeTiming();
    }
    state.counters["longest_iteration_ms"] = longest;
}

BENCHMARK(Cards)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Labels)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace store

STORE_UI_BENCHMARK_MAIN()
