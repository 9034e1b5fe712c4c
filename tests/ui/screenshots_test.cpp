// The app page's screenshots on a fake host with real pictures on disk:
// slides that spin until their picture has been decoded and then show it or
// the missing-image placeholder, a carousel kept across replies that repeat
// its screenshots, and the viewer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "support/details_requests.hpp"
#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/shell/style.hpp"

namespace store::testing {
namespace {

using ::testing::NiceMock;

std::vector<GtkWidget*> slides(AdwCarousel* carousel) {
    std::vector<GtkWidget*> out;
    for (guint i = 0; i < adw_carousel_get_n_pages(carousel); ++i) {
        out.push_back(adw_carousel_get_nth_page(carousel, i));
    }
    return out;
}

// What a slide shows: "loading", "error", or the width of its picture.
std::string slideShows(GtkWidget* slide) {
    std::string name = gtk_stack_get_visible_child_name(GTK_STACK(slide));
    if (name != "image") return name;
    GtkWidget* picture = gtk_stack_get_child_by_name(GTK_STACK(slide), "image");
    GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(picture));
    return paintable ? std::to_string(gdk_paintable_get_intrinsic_width(paintable)) : "an empty picture";
}

std::vector<std::string> carouselShows(AdwCarousel* carousel) {
    std::vector<std::string> out;
    for (GtkWidget* slide : slides(carousel)) out.push_back(slideShows(slide));
    return out;
}

bool loaded(AdwCarousel* carousel) {
    auto shown = carouselShows(carousel);
    return std::ranges::find(shown, "loading") == shown.end();
}

// A PNG file width × 360 pixels, shaded by its width, to look at in captures.
void writeShot(const std::string& path, int width) {
    constexpr int Height = 360;
    std::vector<guchar> pixels(static_cast<std::size_t>(width) * Height * 4);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < width; ++x) {
            guchar* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<guchar>(40 + width % 5 * 40);
            p[1] = static_cast<guchar>(80 + 120 * x / width);
            p[2] = static_cast<guchar>(200 - 120 * y / Height);
            p[3] = 255;
        }
    }
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(width, Height, GDK_MEMORY_R8G8B8A8, bytes, width * 4);
    EXPECT_TRUE(gdk_texture_save_to_png(texture, path.c_str()));
    g_object_unref(texture);
    g_bytes_unref(bytes);
}

struct ScreenshotsTest : ::testing::Test {
    FakeHost host;
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    Result<TempDir> dir = TempDir::create();
    DetailsRequests requests{*ctrl};
    std::size_t shown = 0;

    void SetUp() override {
        ASSERT_TRUE(dir);
        host.ctrl = ctrl;
        // Pictures of their own widths: a slide shows which one it got.
        for (int width : {640, 641, 642, 643}) writeShot(dir->file(std::to_string(width) + ".png"), width);
        std::ofstream(dir->file("corrupt.png")) << "<html>not a picture</html>";
        gtk_window_present(host.gtkWindow());
    }
    // Each Show asks for details on a pool thread, which a loaded machine may
    // run after the test: a test ends once every request has been made.
    void TearDown() override { EXPECT_TRUE(requests.waitFor(shown)); }
    void show(ui::AppPage& page, const SearchResult& result) {
        page.Show(result);
        ++shown;
    }
    std::string file(const std::string& name) const { return "file://" + dir->file(name); }
    SearchResult app(std::vector<Screenshot> shots) const {
        SearchResult result;
        result.ID = "org.cinderreel.Cinderreel";
        result.Name = "Cinderreel";
        result.Backend = "flatpak";
        result.Sources = {{.Backend = "flatpak", .Ref = result.ID, .Scope = "user"}};
        result.AppStream = AppStream{.Screenshots = std::move(shots)};
        return result;
    }
    std::vector<Screenshot> threeShots() const {
        return {{.URL = file("640.png"), .Caption = "Cutting"},
                {.URL = file("641.png"), .Caption = "Colour wheels"},
                {.URL = file("642.png"), .Caption = "Exporting for the web"}};
    }
    AdwDialog* viewer() const { return adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow())); }
    AdwCarousel* viewerCarousel() const {
        return viewer() ? ADW_CAROUSEL(findOfType(GTK_WIDGET(viewer()), ADW_TYPE_CAROUSEL)) : nullptr;
    }
};

// The page tries the thumbnail first, the viewer the full picture; a slide
// spins until its picture has been decoded, and shows the placeholder when
// neither address gives one. The other slides are not affected.
TEST_F(ScreenshotsTest, SlidesShowTheirPictureOrThePlaceholder) {
    ui::AppPage page(host);
    page.attach(host.navigation());
    show(page, app({
        {.URL = file("640.png"), .Thumbnail = file("641.png")},
        {.URL = file("642.png")},
        {.Thumbnail = file("643.png")},
        {.URL = file("missing.png"), .Thumbnail = file("corrupt.png")},
        {.URL = file("corrupt.png"), .Thumbnail = file("640.png")},
        {},
    }));
    // Decoding is never done on the main thread: only the slide with nothing
    // to load knows at once.
    EXPECT_EQ(carouselShows(page.screenshots().carousel()),
              (std::vector<std::string>{"loading", "loading", "loading", "loading", "loading", "error"}));
    ASSERT_TRUE(runUntil([&] { return loaded(page.screenshots().carousel()); }));
    EXPECT_EQ(carouselShows(page.screenshots().carousel()),
              (std::vector<std::string>{"641", "642", "643", "error", "640", "error"}));

    page.screenshots().openViewer(0);
    ASSERT_NE(viewerCarousel(), nullptr);
    ASSERT_TRUE(runUntil([&] { return loaded(viewerCarousel()); }));
    EXPECT_EQ(carouselShows(viewerCarousel()),
              (std::vector<std::string>{"640", "642", "643", "error", "640", "error"}));
    adw_dialog_force_close(viewer());
}

// The search result and the details reply usually carry the same
// screenshots: the slides, with their decoded pictures, stay. A reply with
// other screenshots rebuilds them; one without hides the section.
TEST_F(ScreenshotsTest, AReplyWithTheSameScreenshotsKeepsTheCarousel) {
    ui::AppPage page(host);
    page.attach(host.navigation());
    show(page, app(threeShots()));
    ASSERT_TRUE(runUntil([&] { return loaded(page.screenshots().carousel()); }));
    auto before = slides(page.screenshots().carousel());
    auto tag = requests.tagOf(0);

    page.Apply(tag, app(threeShots()));
    EXPECT_EQ(slides(page.screenshots().carousel()), before);
    EXPECT_EQ(carouselShows(page.screenshots().carousel()), (std::vector<std::string>{"640", "641", "642"}));

    auto other = threeShots();
    other[1].URL = file("643.png");
    page.Apply(tag, app(other));
    auto after = slides(page.screenshots().carousel());
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]);
    ASSERT_TRUE(runUntil([&] { return loaded(page.screenshots().carousel()); }));
    EXPECT_EQ(carouselShows(page.screenshots().carousel()), (std::vector<std::string>{"640", "643", "642"}));
    EXPECT_TRUE(gtk_widget_get_visible(page.screenshots().widget()));

    page.Apply(tag, app({}));
    EXPECT_EQ(adw_carousel_get_n_pages(page.screenshots().carousel()), 0u);
    EXPECT_FALSE(gtk_widget_get_visible(page.screenshots().widget()));
    page.screenshots().openViewer(0);
    EXPECT_EQ(viewer(), nullptr);
}

// Opened from the third screenshot, the viewer shows it at once with its
// caption, and its buttons page through the others.
TEST_F(ScreenshotsTest, TheViewerOpensAtTheCurrentScreenshotWithItsCaption) {
    ui::AppPage page(host);
    page.attach(host.navigation());
    show(page, app(threeShots()));
    page.screenshots().openViewer(2);
    AdwCarousel* carousel = viewerCarousel();
    ASSERT_NE(carousel, nullptr);
    EXPECT_TRUE(runUntil([&] { return findLabel(GTK_WIDGET(viewer()), "Exporting for the web") != nullptr; }));
    EXPECT_EQ(adw_carousel_get_position(carousel), 2.0);

    GtkWidget* prev = findWidget(GTK_WIDGET(viewer()), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Previous Screenshot") == 0;
    });
    ASSERT_NE(prev, nullptr);
    g_signal_emit_by_name(prev, "clicked");
    EXPECT_TRUE(runUntil([&] { return findLabel(GTK_WIDGET(viewer()), "Colour wheels") != nullptr; }));
    adw_dialog_force_close(viewer());
}

// The viewer closed while its pictures are still being decoded: the late
// answers find their slides gone and leave them alone.
TEST_F(ScreenshotsTest, ClosingTheViewerBeforeItsPicturesArrive) {
    // A write into a finalized widget shows as a critical of GTK's: fatal here.
    struct FatalCriticals {
        GLogLevelFlags before = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL));
        ~FatalCriticals() { g_log_set_always_fatal(before); }
    } fatal;
    ui::AppPage page(host);
    page.attach(host.navigation());
    // The page shows the thumbnails; the viewer has the others to decode.
    std::vector<Screenshot> shots;
    for (int i = 0; i < 10; ++i) {
        shots.push_back({.URL = file(std::to_string(642 + i % 2) + ".png"),
                         .Thumbnail = file(std::to_string(640 + i % 2) + ".png")});
    }
    show(page, app(shots));
    ASSERT_TRUE(runUntil([&] { return loaded(page.screenshots().carousel()); }));
    page.screenshots().openViewer(0);
    ASSERT_NE(viewer(), nullptr);
    GWeakRef slide;
    g_weak_ref_init(&slide, slides(viewerCarousel()).back());
    adw_dialog_force_close(viewer());
    EXPECT_TRUE(runUntil([&] {
        gpointer alive = g_weak_ref_get(&slide);
        if (alive != nullptr) g_object_unref(alive);
        return alive == nullptr;
    }));
    g_weak_ref_clear(&slide);
    // Files are decoded in the order asked: once this one is answered, so
    // have the viewer's been.
    bool answered = false;
    auto later = GObjectPtr<GtkPicture>::ref(GTK_PICTURE(gtk_picture_new()));
    host.icons().ApplyPictureWithFallback(later.get(), file("corrupt.png"), "", [&](bool) { answered = true; });
    EXPECT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(carouselShows(page.screenshots().carousel())[1], "641");
}

// For people to look at: the carousel and the viewer, wide and narrow.
TEST_F(ScreenshotsTest, LooksRightWideAndNarrow) {
    ui::installStoreCSS();
    // The viewer is captured once open, not half-way through fading in.
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
    for (int width : {1100, 360}) {
        // A window of its own per width: a mapped window keeps its size.
        FakeHost sized;
        sized.ctrl = ctrl;
        gtk_window_set_default_size(sized.gtkWindow(), width, 800);
        ui::AppPage page(sized);
        page.attach(sized.navigation());
        auto shots = threeShots();
        shots.push_back({.URL = file("missing.png"), .Caption = "A screenshot that cannot be had"});
        show(page, app(shots));
        gtk_window_present(sized.gtkWindow());
        ASSERT_TRUE(runUntil([&] { return loaded(page.screenshots().carousel()); }));
        std::string suffix = "-" + std::to_string(width) + ".png";
        EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(sized.gtkWindow()), "screenshots-carousel" + suffix));

        page.screenshots().openViewer(1);
        auto* dialog = adw_window_get_visible_dialog(ADW_WINDOW(sized.gtkWindow()));
        ASSERT_NE(dialog, nullptr);
        auto* carousel = ADW_CAROUSEL(findOfType(GTK_WIDGET(dialog), ADW_TYPE_CAROUSEL));
        ASSERT_TRUE(runUntil([&] { return loaded(carousel); }));
        EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(sized.gtkWindow()), "screenshots-viewer" + suffix));
        adw_carousel_scroll_to(carousel, adw_carousel_get_nth_page(carousel, 3), FALSE);
        EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(sized.gtkWindow()), "screenshots-viewer-missing" + suffix));
        adw_dialog_force_close(dialog);
        EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(sized.gtkWindow())), width);
    }
    g_object_set(settings, "gtk-enable-animations", TRUE, nullptr);
}

}  // namespace
}  // namespace store::testing
