// The library page with 2,000 installed apps and 300 updates (a machine used
// for years), each figure against a baseline measured in the same run, and
// one table of the ratios at the end:
//
//   build/default/bench/bench-library
//
// - ShowInstalled/CachedIcons (icon addresses whose files the icon cache
//   holds) against ShowInstalled/IconNames (the same rows, icons by name),
//   each until every row the list keeps is filled and drawn;
// - FirstScreenful (the same with cached icons, until the first rows in
//   sight show the new list: what a person sees at first) against
//   ShowInstalled/CachedIcons;
// - FilterKeystroke (a filter matching 10 of 2,000) against BuildTenRows,
//   both until drawn;
// - SortInstalled (10,000 packages by name) against StableSortPrecomputed;
// - ProgressEvents (200 operations × 50 events as task rows) against
//   BareProgressBars (the same fraction updates on 200 bars);
// - TypingInFilter: the longest main-loop iteration while a filter is typed
//   and deleted key by key on a shown window, each keystroke followed until
//   both lists show every row it matches, against a fixed bound;
// - SortingInSight: the same while the order goes from name to size and
//   back with the installed apps in sight (the updates applied), each
//   change followed until the list shows the new first app.
// Beside each longest iteration, the longest stall a 5 ms main-loop timer
// saw (TickWatch): the gap a person would notice, in real time.
//
// The table compares the main thread's CPU time (Google Benchmark's "CPU"
// column): the work a person waits for, and steady on a machine busy with
// other builds, where the real times mostly measure the others. For the same
// reason each main-loop iteration is timed by the main thread's CPU clock;
// its real time is shown beside it. Runs on its own Xvfb screen.

#include <adwaita.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <format>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string_view>

#include "support/fake_host.hpp"
#include "support/run_main_until.hpp"
#include "support/temp_dir.hpp"
#include "support/virtual_display.hpp"
#include "tick_watch.hpp"
#include "ui/library/library_page.hpp"

namespace store {
namespace {

using testing::FakeHost;

constexpr int InstalledApps = 2000;
constexpr int PendingUpdates = 300;
constexpr int Operations = 200;
constexpr int EventsPerOperation = 50;

std::string iconFile;

// A 128-pixel icon on disk, as the icon cache keeps downloaded icons; flat,
// so that a thousand copies stay small.
std::string writeIcon(const std::filesystem::path& dir) {
    constexpr int size = 128;
    std::vector<guchar> pixels(size * size * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<guchar>(i % 4 == 3 ? 255 : 90 + i % 4);
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(size, size, GDK_MEMORY_R8G8B8A8, bytes, size * 4);
    std::string path = dir / "icon.png";
    gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    g_bytes_unref(bytes);
    return path;
}

// Apps named so that "group017" matches exactly ten of them; each with an
// icon address of its own, or an icon name.
std::vector<InstalledPackage> library(int count, bool iconAddresses) {
    std::vector<InstalledPackage> list;
    for (int n = 0; n < count; ++n) {
        InstalledPackage p;
        p.ID = std::format("org.bench.App{:05}", (n * 7919) % count);
        p.Name = std::format("App {} group{:03}", p.ID, n % (count / 10));
        p.Backend = n % 3 == 0 ? "apt" : "flatpak";
        p.Scope = n % 2 == 0 ? "user" : "system";
        p.Version = "1.0";
        p.InstalledSize = 1048576LL * (n % 97 + 1);
        p.IconURL = iconAddresses ? std::format("https://icons.bench.example/{}.png", p.ID) : "application-x-executable";
        list.push_back(std::move(p));
    }
    return list;
}

// Puts a copy of the icon where the icon cache keeps each package's download.
void cacheIcons(ui::IconCache& cache, const std::vector<InstalledPackage>& packages) {
    for (const auto& p : packages) {
        std::filesystem::path path = cache.localPath(p.IconURL);
        if (std::filesystem::exists(path)) continue;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(iconFile, path);
    }
}

// The page on a shown window: the list makes widgets for the rows in sight.
struct Page {
    FakeHost host;
    ui::LibraryPage page{host};
    Page() {
        g_object_ref_sink(page.widget());
        gtk_window_set_default_size(host.gtkWindow(), 1100, 800);
        adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Library"));
        gtk_window_present(host.gtkWindow());
    }
    ~Page() {
        GtkWidget* widget = page.widget();
        g_object_unref(widget);
    }
};

using Clock = std::chrono::steady_clock;

// The main thread's CPU time in milliseconds.
double threadMillis() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Longest {
    double cpu = 0;   // the main thread's CPU time of the longest iteration
    double real = 0;  // the longest real time of an iteration
    void add(const Longest& other) {
        cpu = std::max(cpu, other.cpu);
        real = std::max(real, other.real);
    }
};

// Runs the main loop without waiting until done() holds and a frame was
// painted after that; gives the longest single iteration.
Longest iterateUntilPainted(GtkWidget* window, const std::function<bool()>& done) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    bool painted = false;
    gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                              &painted);
    Longest longest;
    bool wasDone = false;
    while (!wasDone || !painted) {
        if (!wasDone && done()) {
            wasDone = true;
            painted = false;
            gtk_widget_queue_draw(window);
        }
        // Not blocking: time spent waiting for the next event is no stall.
        auto start = Clock::now();
        double cpuStart = threadMillis();
        g_main_context_iteration(nullptr, FALSE);
        longest.add({.cpu = threadMillis() - cpuStart,
                     .real = std::chrono::duration<double, std::milli>(Clock::now() - start).count()});
    }
    g_signal_handler_disconnect(clock, handler);
    return longest;
}

// Two versions of a list whose packages all differ, so each show fills every row in sight anew.
std::array<std::vector<InstalledPackage>, 2> versions(int count, bool iconAddresses) {
    auto first = library(count, iconAddresses);
    auto second = first;
    for (auto& p : second) p.Version = "1.1";
    return {first, second};
}

// The key of the installed app the list shows at position.
std::string shownKey(ui::LibraryPage& page, guint position) {
    auto item = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(page.installedShown(), position)));
    return item ? std::get<ui::InstalledEntry>(ui::libraryRow(item.get())).key : "";
}

// Whether the list is done and the first apps and updates of the page are
// in sight, each with its icon when icons is set. Cheap: the loops that wait
// for it look between main-loop iterations, where a stall is counted too.
bool drawn(ui::LibraryPage& page, bool icons = false) {
    if (!page.settled()) return false;
    auto* rows = G_LIST_MODEL(gtk_list_view_get_model(page.listView()));
    std::size_t checked = 0;
    for (guint i = 0; i < g_list_model_get_n_items(rows) && checked < 4; ++i) {
        auto item = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(rows, i)));
        const ui::LibraryRow& row = ui::libraryRow(item.get());
        GtkWidget* widget = nullptr;
        if (const auto* entry = std::get_if<ui::InstalledEntry>(&row)) widget = page.installedRowInSight(entry->key);
        if (const auto* entry = std::get_if<ui::UpdateEntry>(&row)) widget = page.updateRowInSight(entry->key);
        if (std::holds_alternative<ui::KeptRow>(row)) continue;
        if (widget == nullptr) return false;
        ++checked;
        GtkWidget* icon = gtk_widget_get_first_child(gtk_widget_get_first_child(widget));
        if (icons && (!GTK_IS_IMAGE(icon) || gtk_image_get_storage_type(GTK_IMAGE(icon)) != GTK_IMAGE_PAINTABLE)) {
            return false;
        }
    }
    return true;
}

GtkWidget* windowOf(Page& p) {
    return GTK_WIDGET(p.host.gtkWindow());
}

// A new list of 2,000 until its first screenful is drawn; icons decoded once
// are not decoded again.
void ShowInstalled(benchmark::State& state, bool cachedIcons) {
    Page p;
    auto lists = versions(InstalledApps, cachedIcons);
    if (cachedIcons) cacheIcons(p.host.icons(), lists[0]);
    p.page.showInstalled(RequestTokens::None, lists[1]);
    // The icons in sight decoded before the timing starts, and no decoding left running beside it.
    if (!testing::runMainUntil([&] { return drawn(p.page, cachedIcons); }, std::chrono::seconds(60))) {
        state.SkipWithError("the list was not drawn");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        p.page.showInstalled(RequestTokens::None, lists[n++ % 2]);
        iterateUntilPainted(windowOf(p), [&] { return drawn(p.page, cachedIcons); });
    }
    testing::drainMainLoop();
}
BENCHMARK_CAPTURE(ShowInstalled, IconNames, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowInstalled, CachedIcons, true)->Unit(benchmark::kMillisecond);

// Whether the rows of keys are in sight, each with its icon and a meta text
// that starts with version.
bool rowsShow(ui::LibraryPage& page, const std::vector<std::string>& keys, const std::string& version) {
    for (const auto& key : keys) {
        GtkWidget* row = page.installedRowInSight(key);
        if (row == nullptr) return false;
        GtkWidget* icon = gtk_widget_get_first_child(gtk_widget_get_first_child(row));
        GtkWidget* meta = gtk_widget_get_last_child(gtk_widget_get_next_sibling(icon));
        if (gtk_image_get_storage_type(GTK_IMAGE(icon)) != GTK_IMAGE_PAINTABLE ||
            !std::string_view(gtk_label_get_text(GTK_LABEL(meta))).starts_with(version)) {
            return false;
        }
    }
    return true;
}

// A new list of 2,000 until its first rows in sight show it; the rest of it
// then settles untimed.
void FirstScreenful(benchmark::State& state) {
    Page p;
    auto lists = versions(InstalledApps, true);
    cacheIcons(p.host.icons(), lists[0]);
    p.page.showInstalled(RequestTokens::None, lists[1]);
    if (!testing::runMainUntil([&] { return drawn(p.page, true); }, std::chrono::seconds(60))) {
        state.SkipWithError("the list was not drawn");
        return;
    }
    // Both versions in the same order: the first four apps by name.
    std::vector<std::string> first;
    auto names = ui::sortNames(lists[0]);
    for (std::size_t index : ui::installedOrder(lists[0], names, ui::LibrarySort::Name)) {
        if (first.size() == 4) break;
        const InstalledPackage& package = lists[0][index];
        first.push_back(ui::installedRowKey(package.Backend, package.Scope, package.ID));
    }
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& list = lists[n++ % 2];
        p.page.showInstalled(RequestTokens::None, list);
        iterateUntilPainted(windowOf(p), [&] { return rowsShow(p.page, first, list.front().Version); });
        state.PauseTiming();
        testing::runMainUntil([&] { return drawn(p.page, true); }, std::chrono::seconds(60));
        state.ResumeTiming();
    }
    testing::drainMainLoop();
}
BENCHMARK(FirstScreenful)->Unit(benchmark::kMillisecond);

void type(ui::LibraryPage& page, const char* text) {
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), text);
    g_signal_emit_by_name(page.searchEntry(), "search-changed");
}

// One keystroke each, until drawn: from ten shown apps to ten others.
void FilterKeystroke(benchmark::State& state) {
    Page p;
    p.page.showInstalled(RequestTokens::None, library(InstalledApps, false));
    iterateUntilPainted(windowOf(p), [&] { return drawn(p.page); });
    bool odd = false;
    for (auto _ : state) {
        type(p.page, odd ? "group017" : "group018");
        iterateUntilPainted(windowOf(p), [&] { return drawn(p.page); });
        odd = !odd;
    }
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMicrosecond);

// A list of ten, until drawn.
void BuildTenRows(benchmark::State& state) {
    Page p;
    auto lists = versions(10, false);
    std::size_t n = 0;
    for (auto _ : state) {
        p.page.showInstalled(RequestTokens::None, lists[n++ % 2]);
        iterateUntilPainted(windowOf(p), [&] { return drawn(p.page); });
    }
}
BENCHMARK(BuildTenRows)->Unit(benchmark::kMicrosecond);

void SortInstalled(benchmark::State& state) {
    auto list = library(10 * InstalledApps, false);
    auto names = ui::sortNames(list);
    for (auto _ : state) benchmark::DoNotOptimize(ui::installedOrder(list, names, ui::LibrarySort::Name));
}
BENCHMARK(SortInstalled)->Unit(benchmark::kMillisecond);

void StableSortPrecomputed(benchmark::State& state) {
    auto list = library(10 * InstalledApps, false);
    std::vector<std::string> keys;
    for (const auto& p : list) keys.push_back(ui::lowered(p.Name));
    for (auto _ : state) {
        std::vector<std::size_t> order(list.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(StableSortPrecomputed)->Unit(benchmark::kMillisecond);

void ProgressEvents(benchmark::State& state) {
    std::vector<OperationView> views;
    for (int o = 0; o < Operations; ++o) {
        views.push_back({.ID = std::format("op-{}", o),
                         .Type = "install",
                         .Scope = "user",
                         .Backend = "flatpak",
                         .PackageID = std::format("org.bench.App{:05}", o),
                         .State = "running",
                         .Status = "Downloading"});
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Page>();
        state.ResumeTiming();
        for (int e = 0; e < EventsPerOperation; ++e) {
            for (auto& view : views) {
                view.Progress = e / double(EventsPerOperation);
                p->page.operationProgress(view);
            }
        }
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ProgressEvents)->Unit(benchmark::kMillisecond);

void BareProgressBars(benchmark::State& state) {
    for (auto _ : state) {
        GtkWidget* box = g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
        std::vector<GtkProgressBar*> bars;
        for (int o = 0; o < Operations; ++o) {
            bars.push_back(GTK_PROGRESS_BAR(gtk_progress_bar_new()));
            gtk_box_append(GTK_BOX(box), GTK_WIDGET(bars.back()));
        }
        for (int e = 0; e < EventsPerOperation; ++e) {
            for (auto* bar : bars) gtk_progress_bar_set_fraction(bar, e / double(EventsPerOperation));
        }
        g_object_unref(box);
    }
}
BENCHMARK(BareProgressBars)->Unit(benchmark::kMillisecond);

std::vector<UpdateInfo> pending(const std::vector<InstalledPackage>& installed, int count) {
    std::vector<UpdateInfo> updates;
    for (int n = 0; n < count; ++n) {
        const InstalledPackage& p = installed[n * installed.size() / count];
        updates.push_back({.PackageID = p.ID,
                           .Name = p.Name,
                           .Backend = p.Backend,
                           .Scope = p.Scope,
                           .CurrentVersion = p.Version,
                           .NewVersion = "2.0",
                           .DownloadSize = 1048576});
    }
    return updates;
}

// How many of the packages or updates a filter typed as text shows.
std::size_t matching(const std::vector<InstalledPackage>& packages, const std::string& text) {
    return std::ranges::count_if(packages, [filter = ui::normalizeFilter(text)](const InstalledPackage& p) {
        return ui::matchInstalled(filter, ui::filterText(p));
    });
}
std::size_t matching(const std::vector<UpdateInfo>& updates, const std::string& text) {
    return std::ranges::count_if(updates, [filter = ui::normalizeFilter(text)](const UpdateInfo& update) {
        return ui::matchUpdate(filter, update);
    });
}

std::size_t shownInstalled(ui::LibraryPage& page) {
    return page.settled() ? g_list_model_get_n_items(page.installedShown()) : SIZE_MAX;
}
std::size_t shownUpdates(ui::LibraryPage& page) {
    return page.settled() ? g_list_model_get_n_items(page.updatesShown()) : SIZE_MAX;
}

// The page on a shown window with 2,000 installed apps and 300 updates, every
// icon decoded; false when the icons did not come.
bool showLibrary(Page& p, std::vector<InstalledPackage>& installed, std::vector<UpdateInfo>& updates) {
    GtkWidget* window = windowOf(p);
    installed = library(InstalledApps, true);
    cacheIcons(p.host.icons(), installed);
    p.page.showInstalled(RequestTokens::None, installed);
    updates = pending(installed, PendingUpdates);
    p.page.showUpdates(RequestTokens::None, updates);
    if (!testing::runMainUntil([&] { return drawn(p.page, true); }, std::chrono::seconds(60))) return false;
    iterateUntilPainted(window, [] { return true; });
    return true;
}

void reportLongest(benchmark::State& state, const Longest& longest, const testing::TickWatch& watch) {
    state.counters["longest_iteration_cpu_ms"] = longest.cpu;
    state.counters["longest_iteration_real_ms"] = longest.real;
    state.counters["longest_stall_ms"] = watch.longestMs();
}

// The filter gets each keystroke as the entry reports it (after its own
// delay), and each is followed until the lists show all it matches (the
// page may show them over several frames) and that frame is painted.
void TypingInFilter(benchmark::State& state) {
    Page p;
    std::vector<InstalledPackage> installed;
    std::vector<UpdateInfo> updates;
    if (!showLibrary(p, installed, updates)) return state.SkipWithError("the icons were not decoded");
    GtkWidget* window = GTK_WIDGET(p.host.gtkWindow());

    bool reported = false;
    gulong handler = g_signal_connect_swapped(p.page.searchEntry(), "search-changed",
                                              G_CALLBACK(+[](bool* flag) { *flag = true; }), &reported);
    // What each keystroke shows, counted before the watch starts.
    const std::string typed = "group017";
    std::map<std::string, std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t n = 0; n <= typed.size(); ++n) {
        std::string text = typed.substr(0, n);
        expected[text] = {matching(installed, text), matching(updates, text)};
    }
    auto keystroke = [&](const std::string& text) {
        reported = false;
        gtk_editable_set_text(GTK_EDITABLE(p.page.searchEntry()), text.c_str());
        auto [installedShown, updatesShown] = expected.at(text);
        return iterateUntilPainted(window, [&] {
            return reported && shownInstalled(p.page) == installedShown && shownUpdates(p.page) == updatesShown &&
                   drawn(p.page);
        });
    };
    Longest longest;
    testing::TickWatch watch;
    for (auto _ : state) {
        for (std::size_t n = 1; n <= typed.size(); ++n) longest.add(keystroke(typed.substr(0, n)));
        for (std::size_t n = typed.size(); n-- > 0;) longest.add(keystroke(typed.substr(0, n)));
    }
    g_signal_handler_disconnect(p.page.searchEntry(), handler);
    reportLongest(state, longest, watch);
}
BENCHMARK(TypingInFilter)->Unit(benchmark::kMillisecond)->Iterations(2);

// The order goes from name to size and back, each change followed until the
// list starts with the app that order puts first and that frame is painted.
void SortingInSight(benchmark::State& state) {
    Page p;
    std::vector<InstalledPackage> installed;
    std::vector<UpdateInfo> updates;
    if (!showLibrary(p, installed, updates)) return state.SkipWithError("the icons were not decoded");
    GtkWidget* window = GTK_WIDGET(p.host.gtkWindow());
    auto names = ui::sortNames(installed);
    auto firstKey = [&](ui::LibrarySort sort) {
        const InstalledPackage& first = installed[ui::installedOrder(installed, names, sort).front()];
        return ui::installedRowKey(first.Backend, first.Scope, first.ID);
    };
    // The updates done, so that the installed apps are in sight, as a person sorting them sees them.
    p.page.showUpdates(RequestTokens::None, {});
    iterateUntilPainted(window, [&] { return drawn(p.page); });
    auto sortBy = [&](ui::LibrarySort sort) {
        p.page.setSort(sort);
        return iterateUntilPainted(window,
                                   [&, key = firstKey(sort)] { return drawn(p.page) && shownKey(p.page, 0) == key; });
    };
    Longest longest;
    testing::TickWatch watch;
    for (auto _ : state) {
        longest.add(sortBy(ui::LibrarySort::Size));
        longest.add(sortBy(ui::LibrarySort::Name));
    }
    reportLongest(state, longest, watch);
}
BENCHMARK(SortingInSight)->Unit(benchmark::kMillisecond)->Iterations(2);

// What the table compares: a measure against its baseline, or a counter of
// one benchmark against a fixed bound.
struct Ratio {
    const char* what;
    const char* measured;
    const char* baseline;
    double aim;  // 0: no aim, the figure is for reading
};
const Ratio Ratios[] = {
    {"show 2,000: cached icons / icon names", "ShowInstalled/CachedIcons", "ShowInstalled/IconNames", 0},
    {"show 2,000: first screenful / every kept row", "FirstScreenful", "ShowInstalled/CachedIcons", 0},
    {"keystroke matching 10 of 2,000 / 10 rows built", "FilterKeystroke", "BuildTenRows", 3},
    {"sort 10,000 / stable sort on keys", "SortInstalled", "StableSortPrecomputed", 1.5},
    {"200 ops x 50 events / bare progress bars", "ProgressEvents", "BareProgressBars", 0},
};
struct Bound {
    const char* what;
    const char* benchmark;
    const char* counter;
    double limit;  // 0: no bound, the figure is for reading
};
const Bound Bounds[] = {
    {"longest main-loop iteration typing, CPU ms", "TypingInFilter", "longest_iteration_cpu_ms", 50},
    {"longest main-loop iteration typing, real ms", "TypingInFilter", "longest_iteration_real_ms", 0},
    {"longest main-loop stall typing, ms", "TypingInFilter", "longest_stall_ms", 50},
    {"longest main-loop iteration sorting, CPU ms", "SortingInSight", "longest_iteration_cpu_ms", 50},
    {"longest main-loop iteration sorting, real ms", "SortingInSight", "longest_iteration_real_ms", 0},
    {"longest main-loop stall sorting, ms", "SortingInSight", "longest_stall_ms", 50},
};

// Google Benchmark's own lines, then the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.skipped || run.run_type != Run::RT_Iteration) continue;
            const std::string& name = run.run_name.function_name;
            millis_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            for (const auto& [counter, value] : run.counters) counters_[name + "." + counter] = value.value;
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        out << std::format("\n{:50} {:>10} {:>10} {:>7} {:>6}\n", "main thread CPU", "measured", "baseline", "ratio", "aim");
        for (const auto& r : Ratios) {
            auto measured = millis_.find(r.measured), baseline = millis_.find(r.baseline);
            if (measured == millis_.end() || baseline == millis_.end()) continue;
            double ratio = measured->second / baseline->second;
            out << std::format("{:50} {:8.3f}ms {:8.3f}ms {:7.2f} {:>6} {}\n", r.what, measured->second,
                               baseline->second, ratio, r.aim > 0 ? std::format("{:.1f}", r.aim) : "-",
                               r.aim > 0 ? (ratio <= r.aim ? "ok" : "MISSED") : "");
        }
        for (const auto& b : Bounds) {
            auto value = counters_.find(std::string(b.benchmark) + "." + b.counter);
            if (value == counters_.end()) continue;
            out << std::format("{:50} {:10.3f} {:>10} {:>7} {:>6} {}\n", b.what, value->second, "-", "-",
                               b.limit > 0 ? std::format("{:.1f}", b.limit) : "-",
                               b.limit > 0 ? (value->second <= b.limit ? "ok" : "MISSED") : "");
        }
    }

private:
    std::map<std::string, double> millis_;
    std::map<std::string, double> counters_;
};

}  // namespace
}  // namespace store

int main(int argc, char** argv) {
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
    auto display = store::testing::VirtualDisplay::start();
    auto dir = store::testing::TempDir::create();
    if (!display || !dir) return 1;
    // The icon cache of this run only.
    setenv("XDG_CACHE_HOME", dir->file("cache").c_str(), 1);
    adw_init();
    store::iconFile = store::writeIcon(dir->path());
    benchmark::Initialize(&argc, argv);
    store::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
