// The library page with 1,000 installed apps, each figure against a baseline
// measured in the same run:
//
//   build/default/bench/bench-library
//
// - ShowInstalled/FileIcons (icons from files, as cached icons are) against
//   ShowInstalled/IconNames (the same rows, icons by name);
// - FilterKeystroke (a filter matching 10 of 1,000) against BuildTenRows;
// - SortInstalled (10,000 packages by name) against StableSortPrecomputed;
// - ProgressEvents (200 operations × 50 events as task rows) against
//   BareProgressBars (the same fraction updates on 200 bars).
//
// Compare the real times of each pair. Runs on its own Xvfb screen.

#include <adwaita.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <format>
#include <memory>

#include "support/fake_host.hpp"
#include "support/run_main_until.hpp"
#include "support/temp_dir.hpp"
#include "support/virtual_display.hpp"
#include "ui/library.hpp"

namespace store {
namespace {

using testing::FakeHost;

constexpr int InstalledApps = 1000;
constexpr int Operations = 200;
constexpr int EventsPerOperation = 50;

std::string iconFile;

// A 128-pixel icon on disk, as the icon cache keeps downloaded icons.
std::string writeIcon(const std::filesystem::path& dir) {
    constexpr int size = 128;
    std::vector<guchar> pixels(size * size * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<guchar>(i * 31);
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(size, size, GDK_MEMORY_R8G8B8A8, bytes, size * 4);
    std::string path = dir / "icon.png";
    gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    g_bytes_unref(bytes);
    return path;
}

// Apps named so that "group017" matches exactly ten of them.
std::vector<InstalledPackage> library(int count, bool fileIcons) {
    std::vector<InstalledPackage> list;
    for (int n = 0; n < count; ++n) {
        InstalledPackage p;
        p.ID = std::format("org.bench.App{:05}", (n * 7919) % count);
        p.Name = std::format("App {} group{:03}", p.ID, n % (count / 10));
        p.Backend = n % 3 == 0 ? "apt" : "flatpak";
        p.Scope = n % 2 == 0 ? "user" : "system";
        p.Version = "1.0";
        p.InstalledSize = 1048576LL * (n % 97 + 1);
        p.IconURL = fileIcons ? "file://" + iconFile : "application-x-executable";
        list.push_back(std::move(p));
    }
    return list;
}

struct Page {
    FakeHost host;
    ui::LibraryPage page{host};
    Page() { g_object_ref_sink(page.widget()); }
    ~Page() {
        GtkWidget* widget = page.widget();
        g_object_unref(widget);
    }
};

// Two versions of a list whose packages all differ, so each show builds every row.
std::array<std::vector<InstalledPackage>, 2> versions(int count, bool fileIcons) {
    auto first = library(count, fileIcons);
    auto second = first;
    for (auto& p : second) p.Version = "1.1";
    return {first, second};
}

// Icons decoded once are not decoded again for a new page's rows.
void ShowInstalled(benchmark::State& state, bool fileIcons) {
    Page p;
    auto lists = versions(InstalledApps, fileIcons);
    p.page.showInstalled(RequestTokens::None, lists[1]);
    testing::runMainFor(std::chrono::milliseconds(2000));
    std::size_t n = 0;
    for (auto _ : state) p.page.showInstalled(RequestTokens::None, lists[n++ % 2]);
    testing::drainMainLoop();
}
BENCHMARK_CAPTURE(ShowInstalled, IconNames, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowInstalled, FileIcons, true)->Unit(benchmark::kMillisecond);

void type(ui::LibraryPage& page, const char* text) {
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), text);
    g_signal_emit_by_name(page.searchEntry(), "search-changed");
}

// One keystroke each: from ten shown apps to ten others.
void FilterKeystroke(benchmark::State& state) {
    Page p;
    p.page.showInstalled(RequestTokens::None, library(InstalledApps, false));
    bool odd = false;
    for (auto _ : state) {
        type(p.page, odd ? "group017" : "group018");
        odd = !odd;
    }
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMicrosecond);

void BuildTenRows(benchmark::State& state) {
    Page p;
    auto lists = versions(10, false);
    std::size_t n = 0;
    for (auto _ : state) p.page.showInstalled(RequestTokens::None, lists[n++ % 2]);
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

}  // namespace
}  // namespace store

int main(int argc, char** argv) {
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
    auto display = store::testing::VirtualDisplay::start();
    auto dir = store::testing::TempDir::create();
    if (!display || !dir) return 1;
    adw_init();
    store::iconFile = store::writeIcon(dir->path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
