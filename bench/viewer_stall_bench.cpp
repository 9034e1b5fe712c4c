// How long the main loop stalls when the app page's screenshot viewer opens
// with ten 1920×1080 screenshots already in the icon cache, against opening
// an empty dialog of the same size, in one run (rounds taken in turn). The
// pictures are decoded off the main thread, so the viewer's longest stall
// should stay near the empty dialog's. For scale, decoding the ten on the
// main thread is timed too.
//
//   build/default/bench/bench-viewer-stall [rounds, default 5]
//
// Prints medians over the rounds of the longest gap between ticks of a 5 ms
// main-loop timer, from just before the opening until everything is shown.

#include <adwaita.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <format>
#include <vector>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "support/virtual_display.hpp"
#include "tick_watch.hpp"
#include "ui/app_page/app_page.hpp"

namespace store::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Shots = 10;

// Something like a screenshot: flat panels and gradients, with rows of
// "text" whose noise keeps the file from compressing to nothing.
bool writeScreenshot(const std::string& path, int width, int height, int seed) {
    std::vector<guchar> pixels(static_cast<std::size_t>(width) * height * 4);
    guint32 noise = 2166136261u + static_cast<guint32>(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            guchar* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            bool sidebar = x < width / 6;
            bool text = !sidebar && y % 40 < 14 && x % 600 < 520 && y > height / 9;
            noise = noise * 1664525u + 1013904223u;
            guchar shade = text ? static_cast<guchar>(noise >> 24) : static_cast<guchar>(230 - y * 40 / height);
            p[0] = sidebar ? 48 : shade;
            p[1] = sidebar ? static_cast<guchar>(52 + seed * 8) : shade;
            p[2] = sidebar ? 60 : static_cast<guchar>(std::min(255, shade + 10));
            p[3] = 255;
        }
    }
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8A8, bytes, width * 4);
    bool saved = gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    g_bytes_unref(bytes);
    return saved;
}

// Whether every slide below root has left its spinner.
bool slidesLoaded(GtkWidget* root) {
    return findWidget(root, [](GtkWidget* w) {
               return GTK_IS_STACK(w) && g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(w)), "loading") == 0;
           }) == nullptr;
}

// The longest gap between ticks of a 5 ms timer from just before open()
// until shown() holds and the frames after it have been drawn.
double longestStallMs(const std::function<void()>& open, const std::function<bool()>& shown) {
    TickWatch watch;
    runMainFor(50ms);
    watch.reset();
    open();
    runUntil(shown, 20s);
    runMainFor(300ms);
    return watch.longestMs();
}

AdwDialog* emptyDialog() {
    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), gtk_box_new(GTK_ORIENTATION_VERTICAL, 6));
    AdwDialog* dialog = adw_dialog_new();
    adw_dialog_set_title(dialog, "Screenshots");
    adw_dialog_set_content_width(dialog, 1100);
    adw_dialog_set_content_height(dialog, 760);
    adw_dialog_set_child(dialog, toolbar);
    return dialog;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

int run(int rounds) {
    auto display = VirtualDisplay::start();
    auto cache = TempDir::create();
    if (!display || !cache) {
        std::fprintf(stderr, "cannot set up the display or a folder\n");
        return 1;
    }
    setenv("XDG_CACHE_HOME", cache->path().c_str(), 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("GSK_RENDERER", "cairo", 1);
    adw_init();

    FakeHost host;
    host.ctrl = std::make_shared<::testing::NiceMock<MockFrontendController>>();
    gtk_window_set_default_size(host.gtkWindow(), 1280, 900);
    SearchResult app;
    app.ID = "org.cinderreel.Cinderreel";
    app.Name = "Cinderreel";
    app.Backend = "flatpak";
    app.Sources = {{.Backend = "flatpak", .Ref = app.ID, .Scope = "user"}};
    app.AppStream = AppStream{};
    // The page shows thumbnails; the viewer has the full pictures to decode.
    std::vector<std::string> files;
    for (int i = 0; i < Shots; ++i) {
        Screenshot shot{.URL = std::format("https://shots.example/cinderreel/{}.png", i),
                        .Thumbnail = std::format("https://shots.example/cinderreel/{}-624.png", i),
                        .Caption = std::format("Screenshot {}", i + 1)};
        files.push_back(host.icons().localPath(shot.URL));
        if (!writeScreenshot(files.back(), 1920, 1080, i) ||
            !writeScreenshot(host.icons().localPath(shot.Thumbnail), 624, 351, i)) {
            std::fprintf(stderr, "cannot write the screenshots in %s\n", host.icons().dir().c_str());
            return 1;
        }
        app.AppStream->Screenshots.push_back(std::move(shot));
    }

    ui::AppPage page(host);
    page.attach(host.navigation());
    page.Show(app);
    gtk_window_present(host.gtkWindow());
    runUntil([&] { return slidesLoaded(page.screenshots().widget()); }, 20s);
    runMainFor(500ms);

    auto window = ADW_WINDOW(host.gtkWindow());
    auto closeDialog = [&] {
        if (AdwDialog* shown = adw_window_get_visible_dialog(window)) adw_dialog_force_close(shown);
        runUntil([&] { return adw_window_get_visible_dialog(window) == nullptr; });
        runMainFor(300ms);
    };
    std::vector<double> empty;
    std::vector<double> viewer;
    for (int round = 0; round < rounds; ++round) {
        AdwDialog* dialog = nullptr;
        empty.push_back(longestStallMs([&] { adw_dialog_present(dialog = emptyDialog(), GTK_WIDGET(window)); },
                                       [&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
        closeDialog();
        viewer.push_back(longestStallMs([&] { page.screenshots().openViewer(0); },
                                        [&] {
                                            AdwDialog* shown = adw_window_get_visible_dialog(window);
                                            return shown && gtk_widget_get_mapped(GTK_WIDGET(shown)) &&
                                                   slidesLoaded(GTK_WIDGET(shown));
                                        }));
        closeDialog();
    }

    auto before = Clock::now();
    for (const auto& file : files) g_object_unref(gdk_texture_new_from_filename(file.c_str(), nullptr));
    double decodeMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();

    double emptyMs = median(empty);
    double viewerMs = median(viewer);
    std::printf("longest main-loop stall, empty dialog:                     %7.1f ms\n", emptyMs);
    std::printf("longest main-loop stall, viewer with %d cached screenshots: %7.1f ms\n", Shots, viewerMs);
    std::printf("viewer / empty dialog:                                     %7.2f\n", viewerMs / emptyMs);
    std::printf("(medians of %d rounds; decoding the %d on the main thread blocks it for %.1f ms)\n", rounds, Shots,
                decodeMs);
    return 0;
}

}  // namespace
}  // namespace store::testing

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    return store::testing::run(rounds);
}
