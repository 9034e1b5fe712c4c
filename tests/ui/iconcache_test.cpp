// The icon cache with real GtkImage and GtkPicture widgets and a loopback server.

#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <filesystem>
#include <format>
#include <fstream>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "support/http_server.hpp"
#include "support/run_main_until.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace store::ui {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;
using testing::runMainFor;
using testing::runMainUntil;

// A PNG width pixels wide and 2 high, so the widgets really load what the
// cache gives them, and tests tell images apart by their widths.
std::string pngBytes(int width) {
    std::vector<guchar> pixels(static_cast<std::size_t>(width) * 2 * 4, 0x80);
    GBytes* data = g_bytes_new(pixels.data(), pixels.size());
    auto texture =
        GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(width, 2, GDK_MEMORY_R8G8B8A8, data, width * 4));
    g_bytes_unref(data);
    GBytes* png = gdk_texture_save_to_png_bytes(texture.get());
    gsize size = 0;
    auto* bytes = static_cast<const char*>(g_bytes_get_data(png, &size));
    std::string out(bytes, size);
    g_bytes_unref(png);
    return out;
}

// The width of the image a picture shows; 0 for none.
int shownWidth(GtkPicture* picture) {
    GdkPaintable* paintable = gtk_picture_get_paintable(picture);
    return paintable != nullptr ? gdk_paintable_get_intrinsic_width(paintable) : 0;
}

std::string imageIconName(GtkImage* image) {
    if (gtk_image_get_storage_type(image) != GTK_IMAGE_ICON_NAME) return "";
    return gtk_image_get_icon_name(image);
}

bool imageShowsPicture(GtkImage* image) {
    return gtk_image_get_storage_type(image) == GTK_IMAGE_PAINTABLE;
}

bool stillAlive(GWeakRef& weak) {
    gpointer object = g_weak_ref_get(&weak);
    if (object != nullptr) g_object_unref(object);
    return object != nullptr;
}

// A widget the test holds one reference of its own on, as a parent would.
template <class T>
GObjectPtr<T> ownedWidget(GtkWidget* widget) {
    return GObjectPtr<T>::ref(reinterpret_cast<T*>(widget));
}

class IconCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = HttpServer::start();
        ASSERT_TRUE(started) << started.error().text();
        server = std::move(*started);
        dir = std::filesystem::path(g_get_tmp_dir()) / ("iconcache-" + std::to_string(getpid())) / "icons";
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir.parent_path()); }

    // Fast retries, for tests that do not measure them.
    IconCache quickCache() const { return IconCache(dir.string(), {.perAttempt = 2s, .pause = 50ms}); }

    void writeFile(const std::string& path, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::unique_ptr<HttpServer> server;
    std::filesystem::path dir;
    // Two images of their own widths.
    static constexpr int PngWidth = 2;
    static constexpr int WideWidth = 3;
    const std::string png = pngBytes(PngWidth);
    const std::string widePng = pngBytes(WideWidth);
};

// Icon names are shown at once; files on disk are decoded off the main
// thread, with the fallback shown until then and kept when they are no image.
TEST_F(IconCacheTest, ApplyShowsIconNamesAtOnceAndFilesOnceDecoded) {
    IconCache cache = quickCache();
    std::string local = (dir / "local.png").string();
    writeFile(local, png);
    std::string corrupt = (dir / "corrupt.png").string();
    writeFile(corrupt, "not a picture");

    auto image = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(image.get(), "", "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "package-x-generic-symbolic");

    cache.Apply(image.get(), "application-x-executable-symbolic", "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "application-x-executable-symbolic");

    cache.Apply(image.get(), "file://" + local, "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "package-x-generic-symbolic");
    EXPECT_TRUE(runMainUntil([&] { return imageShowsPicture(image.get()); }, 5s));

    // An address already in the cache needs no request.
    std::string cached = server->url("/cached.png");
    writeFile(cache.localPath(cached), png);
    cache.Apply(image.get(), "", "package-x-generic-symbolic");
    cache.Apply(image.get(), cached, "package-x-generic-symbolic");
    EXPECT_FALSE(imageShowsPicture(image.get()));
    EXPECT_TRUE(runMainUntil([&] { return imageShowsPicture(image.get()); }, 5s));
    EXPECT_TRUE(server->requests("/cached.png").empty());

    // A file that is no image, or none at all, leaves the fallback. Files
    // are decoded in the order asked: the image asked last tells when the
    // others have been answered.
    std::string last = (dir / "last.png").string();
    writeFile(last, png);
    auto kept = ownedWidget<GtkImage>(gtk_image_new());
    auto gone = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(kept.get(), "file://" + corrupt, "package-x-generic-symbolic");
    cache.Apply(gone.get(), "file:///no/such/icon.png", "package-x-generic-symbolic");
    cache.Apply(image.get(), "file://" + last, "package-x-generic-symbolic");
    ASSERT_TRUE(runMainUntil([&] { return imageShowsPicture(image.get()); }, 5s));
    EXPECT_EQ(imageIconName(kept.get()), "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(gone.get()), "package-x-generic-symbolic");
}

// The width of the image an image widget shows; 0 for none.
int imageWidth(GtkImage* image) {
    GdkPaintable* paintable = gtk_image_get_paintable(image);
    return paintable != nullptr ? gdk_paintable_get_intrinsic_width(paintable) : 0;
}

// The pixel layout of the texture an image shows.
GdkMemoryFormat imageFormat(GtkImage* image) {
    GdkPaintable* paintable = gtk_image_get_paintable(image);
    return GDK_IS_TEXTURE(paintable) ? gdk_texture_get_format(GDK_TEXTURE(paintable)) : GDK_MEMORY_N_FORMATS;
}

// An image shown smaller than its file gets it scaled to the size it is shown
// at, off the main thread, so no frame scales it again; one file shown at two
// sizes is scaled for each, from disk as after a download. Scaled or not, its
// pixels are in the layout a frame draws from (the file's has straight alpha),
// so no frame converts them.
TEST_F(IconCacheTest, AnImageGetsItsFileAtTheSizeItIsShown) {
    IconCache cache = quickCache();
    std::string local = (dir / "large.png").string();
    writeFile(local, pngBytes(64));
    server->serve("/large.png", {{.body = pngBytes(64)}});
    struct Case {
        const char* name;
        int pixelSize;  // -1: none set
        int width;
    };
    const Case cases[] = {{"smaller", 16, 16},
                          {"another size of the same file", 40, 40},
                          {"larger than the file", 100, 64},
                          {"no size", -1, 64}};
    std::vector<GObjectPtr<GtkImage>> shown;  // each kept on screen, as in a grid
    for (const std::string& source : {"file://" + local, server->url("/large.png")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + source);
            auto image = ownedWidget<GtkImage>(gtk_image_new());
            gtk_image_set_pixel_size(image.get(), c.pixelSize);
            cache.Apply(image.get(), source, "package-x-generic-symbolic");
            ASSERT_TRUE(runMainUntil([&] { return imageShowsPicture(image.get()); }, 5s));
            EXPECT_EQ(imageWidth(image.get()), c.width);
            EXPECT_EQ(imageFormat(image.get()), GDK_MEMORY_DEFAULT);
            shown.push_back(std::move(image));
        }
    }
}

TEST_F(IconCacheTest, ApplyShowsTheFallbackUntilTheDownloadEnds) {
    IconCache cache = quickCache();
    server->serve("/icon.png", {{.body = png, .delay = 200ms}});
    std::string address = server->url("/icon.png");

    auto image = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(image.get(), address, "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "package-x-generic-symbolic");
    ASSERT_TRUE(runMainUntil([&] { return imageShowsPicture(image.get()); }, 5s));
    EXPECT_TRUE(std::filesystem::exists(cache.localPath(address)));

    // From now on the file is used without a request.
    auto second = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(second.get(), address, "package-x-generic-symbolic");
    EXPECT_TRUE(runMainUntil([&] { return imageShowsPicture(second.get()); }, 5s));
    EXPECT_EQ(server->requests("/icon.png").size(), 1u);
}

TEST_F(IconCacheTest, ImagesOfOneAddressShareOneDownload) {
    IconCache cache = quickCache();
    server->serve("/icon.png", {{.body = png, .delay = 100ms}});
    auto first = ownedWidget<GtkImage>(gtk_image_new());
    auto second = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(first.get(), server->url("/icon.png"), "package-x-generic-symbolic");
    cache.Apply(second.get(), server->url("/icon.png"), "package-x-generic-symbolic");
    ASSERT_TRUE(runMainUntil([&] { return imageShowsPicture(first.get()) && imageShowsPicture(second.get()); }, 5s));
    EXPECT_EQ(server->requests("/icon.png").size(), 1u);
}

TEST_F(IconCacheTest, ApplyKeepsTheFallbackWhenTheDownloadFails) {
    IconCache cache = quickCache();
    server->serve("/missing.png", {{.status = 404, .reason = "Not Found"}});
    auto image = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(image.get(), server->url("/missing.png"), "package-x-generic-symbolic");
    ASSERT_TRUE(runMainUntil([&] { return server->requests("/missing.png").size() == 3; }, 5s));
    runMainFor(200ms);
    EXPECT_EQ(imageIconName(image.get()), "package-x-generic-symbolic");
}

TEST_F(IconCacheTest, AnImageDroppedDuringItsDownloadIsReleasedOnlyAfterIt) {
    IconCache cache = quickCache();
    server->serve("/slow.png", {{.body = png, .delay = 300ms}});
    GtkWidget* image = gtk_image_new();
    g_object_ref_sink(image);
    GWeakRef weak;
    g_weak_ref_init(&weak, image);
    cache.Apply(GTK_IMAGE(image), server->url("/slow.png"), "package-x-generic-symbolic");
    g_object_unref(image);

    // The cache holds the image until the download has been delivered, then lets it go.
    EXPECT_TRUE(stillAlive(weak));
    EXPECT_TRUE(runMainUntil([&] { return !stillAlive(weak); }, 5s));
    g_weak_ref_clear(&weak);
}

// Sources on disk or with nothing to show: no request, and never a decode
// on the main thread.
TEST_F(IconCacheTest, PicturesFromLocalFilesAndNames) {
    IconCache cache = quickCache();
    std::string shot = "file://" + (dir / "shot.png").string();
    std::string fallback = "file://" + (dir / "fallback.png").string();
    std::string corrupt = "file://" + (dir / "corrupt.png").string();
    std::string cachedCorrupt = server->url("/corrupt.png");
    writeFile((dir / "shot.png").string(), png);
    writeFile((dir / "fallback.png").string(), widePng);
    writeFile((dir / "corrupt.png").string(), "<html>not a picture</html>");
    writeFile(cache.localPath(cachedCorrupt), "<html>not a picture</html>");
    const std::string missing = "file:///no/such/shot.png";
    struct Case {
        std::string source;
        std::string fallback;
        bool ok;
        int width;  // of the image shown, 0 for none
        bool answeredAtOnce;  // nothing to decode
    };
    const Case cases[] = {
        {"", "", false, 0, true},
        {shot, "", true, PngWidth, false},
        {"", fallback, true, WideWidth, false},
        {shot, fallback, true, PngWidth, false},
        // A file that is missing or no image is replaced by the fallback.
        {missing, "", false, 0, false},
        {missing, fallback, true, WideWidth, false},
        {corrupt, "", false, 0, false},
        {corrupt, fallback, true, WideWidth, false},
        {cachedCorrupt, fallback, true, WideWidth, false},
        // Pictures take no icon names.
        {"application-x-executable-symbolic", "", false, 0, true},
        {"", "application-x-executable-symbolic", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " | " + c.fallback);
        auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
        std::vector<bool> answers;
        cache.ApplyPictureWithFallback(picture.get(), c.source, c.fallback, [&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(answers.size(), c.answeredAtOnce ? 1u : 0u);
        EXPECT_EQ(shownWidth(picture.get()), 0);
        ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
        EXPECT_EQ(answers, std::vector<bool>{c.ok});
        EXPECT_EQ(shownWidth(picture.get()), c.width);
    }
    EXPECT_TRUE(server->requests("/corrupt.png").empty());
}

TEST_F(IconCacheTest, ACachedPictureIsDecodedOffTheMainThreadWithoutARequest) {
    IconCache cache = quickCache();
    std::string address = server->url("/shot.png?w=640");
    writeFile(cache.localPath(address), png);

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<bool> answers;
    cache.ApplyPictureWithFallback(picture.get(), address, "", [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shownWidth(picture.get()), 0);
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(shownWidth(picture.get()), PngWidth);
    runMainFor(100ms);
    EXPECT_TRUE(server->requests("/shot.png?w=640").empty());

    // While one picture shows it, another gets the same image at once (the
    // app page redrawn by its details reply does not flash). The cache keeps
    // no image alive of its own: once nothing shows it, it is decoded again.
    auto again = ownedWidget<GtkPicture>(gtk_picture_new());
    cache.ApplyPictureWithFallback(again.get(), address, "", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(gtk_picture_get_paintable(again.get()), gtk_picture_get_paintable(picture.get()));
    picture = {};
    again = {};
    auto later = ownedWidget<GtkPicture>(gtk_picture_new());
    cache.ApplyPictureWithFallback(later.get(), address, "", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.size(), 2u);
    ASSERT_TRUE(runMainUntil([&] { return answers.size() == 3; }, 5s));
    EXPECT_EQ(shownWidth(later.get()), PngWidth);
}

// A slide removed (the viewer closed) before its file has been decoded: the
// cache holds no reference meanwhile, and the late answer neither touches
// the picture nor runs its callback.
TEST_F(IconCacheTest, APictureGoneBeforeItsFileIsDecodedIsNotTouched) {
    IconCache cache = quickCache();
    std::string local = "file://" + (dir / "shot.png").string();
    writeFile((dir / "shot.png").string(), png);
    GtkWidget* picture = gtk_picture_new();
    g_object_ref_sink(picture);
    GWeakRef weak;
    g_weak_ref_init(&weak, picture);
    std::vector<std::string> answers;
    cache.ApplyPictureWithFallback(GTK_PICTURE(picture), local, "", [&](bool) { answers.push_back("gone"); });
    g_object_unref(picture);
    EXPECT_FALSE(stillAlive(weak));
    g_weak_ref_clear(&weak);

    // Files are decoded in the order asked: once this one is answered, so
    // has the one before been.
    auto later = ownedWidget<GtkPicture>(gtk_picture_new());
    cache.ApplyPictureWithFallback(later.get(), local, "", [&](bool) { answers.push_back("later"); });
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    EXPECT_EQ(answers, std::vector<std::string>{"later"});
    EXPECT_EQ(shownWidth(later.get()), PngWidth);
}

TEST_F(IconCacheTest, PicturesOfOneAddressShareOneDownloadAndAreAnsweredInOrder) {
    IconCache cache = quickCache();
    server->serve("/shot.png", {{.body = png, .delay = 300ms}});
    std::string address = server->url("/shot.png");

    auto first = ownedWidget<GtkPicture>(gtk_picture_new());
    auto second = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<std::string> answers;
    cache.ApplyPictureWithFallback(first.get(), address, "",
                                   [&](bool ok) { answers.push_back(std::format("1:{}", ok)); });
    cache.ApplyPictureWithFallback(second.get(), address, "",
                                   [&](bool ok) { answers.push_back(std::format("2:{}", ok)); });
    // A waiter without a picture is told too.
    cache.ApplyPictureWithFallback(nullptr, address, "", [&](bool ok) { answers.push_back(std::format("3:{}", ok)); });
    EXPECT_TRUE(answers.empty());

    ASSERT_TRUE(runMainUntil([&] { return answers.size() == 3; }, 5s));
    EXPECT_EQ(answers, (std::vector<std::string>{"1:true", "2:true", "3:true"}));
    EXPECT_EQ(shownWidth(first.get()), PngWidth);
    EXPECT_EQ(shownWidth(second.get()), PngWidth);
    EXPECT_EQ(server->requests("/shot.png").size(), 1u);
}

TEST_F(IconCacheTest, APictureFallsBackWhenItsSourceCannotBeHad) {
    IconCache cache = quickCache();
    server->serve("/gone.png", {{.status = 404, .reason = "Not Found"}});
    server->serve("/fallback.png", {{.body = widePng}});
    std::string source = server->url("/gone.png");
    std::string fallback = server->url("/fallback.png");

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<bool> answers;
    cache.ApplyPictureWithFallback(picture.get(), source, fallback, [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(shownWidth(picture.get()), WideWidth);
    EXPECT_TRUE(std::filesystem::exists(cache.localPath(fallback)));
    EXPECT_EQ(server->requests("/gone.png").size(), 3u);
    EXPECT_EQ(server->requests("/fallback.png").size(), 1u);

    // A fallback already cached is used as it is.
    server->serve("/gone-too.png", {{.status = 410, .reason = "Gone"}});
    auto another = ownedWidget<GtkPicture>(gtk_picture_new());
    answers.clear();
    cache.ApplyPictureWithFallback(another.get(), server->url("/gone-too.png"), fallback,
                                   [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(shownWidth(another.get()), WideWidth);
    EXPECT_EQ(server->requests("/fallback.png").size(), 1u);
}

// With the real limits: three attempts a second apart, the fallback's three,
// then the answer false.
TEST_F(IconCacheTest, APictureWhoseSourceAndFallbackFailIsAnsweredFalse) {
    IconCache cache(dir.string());
    server->serve("/a.png", {{.status = 404, .reason = "Not Found"}});
    server->serve("/b.png", {{.status = 404, .reason = "Not Found"}});

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<bool> answers;
    cache.ApplyPictureWithFallback(picture.get(), server->url("/a.png"), server->url("/b.png"),
                                   [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 15s));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(shownWidth(picture.get()), 0);

    auto source = server->requests("/a.png");
    auto fallback = server->requests("/b.png");
    ASSERT_EQ(source.size(), 3u);
    ASSERT_EQ(fallback.size(), 3u);
    for (const auto& times : {source, fallback}) {
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], 950ms);
            EXPECT_LT(times[i] - times[i - 1], 1500ms);
        }
    }
    EXPECT_GT(fallback.front(), source.back());
}

TEST_F(IconCacheTest, APictureDroppedDuringItsDownloadLivesUntilItsCallback) {
    IconCache cache = quickCache();
    server->serve("/slow.png", {{.body = png, .delay = 300ms}});
    GtkWidget* picture = gtk_picture_new();
    g_object_ref_sink(picture);
    GWeakRef weak;
    g_weak_ref_init(&weak, picture);
    std::string address = server->url("/slow.png");
    int shown = 0;
    bool answered = false;
    cache.ApplyPictureWithFallback(GTK_PICTURE(picture), address, "", [&, picture](bool ok) {
        // Safe: the cache still holds the picture here.
        shown = shownWidth(GTK_PICTURE(picture));
        answered = ok;
    });
    g_object_unref(picture);

    ASSERT_TRUE(runMainUntil([&] { return answered; }, 5s));
    EXPECT_EQ(shown, PngWidth);
    EXPECT_FALSE(stillAlive(weak));
    g_weak_ref_clear(&weak);
}

// Pages build a widget, fill it and parent it later: the cache must not take
// the floating reference that the parent is to have.
TEST_F(IconCacheTest, AWidgetNotYetParentedKeepsItsFloatingReference) {
    IconCache cache = quickCache();
    server->serve("/shot.png", {{.body = png, .delay = 100ms}});
    std::string address = server->url("/shot.png");
    GtkWidget* picture = gtk_picture_new();
    GWeakRef weak;
    g_weak_ref_init(&weak, picture);
    bool answered = false;
    cache.ApplyPictureWithFallback(GTK_PICTURE(picture), address, "", [&](bool) { answered = true; });
    ASSERT_TRUE(runMainUntil([&] { return answered; }, 5s));

    ASSERT_TRUE(stillAlive(weak));
    EXPECT_TRUE(g_object_is_floating(picture));
    auto box = ownedWidget<GtkBox>(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_append(box.get(), picture);
    EXPECT_EQ(shownWidth(GTK_PICTURE(picture)), PngWidth);
    gtk_box_remove(box.get(), picture);
    EXPECT_FALSE(stillAlive(weak));
    g_weak_ref_clear(&weak);
}

// A widget reused for another package: the answer for what it showed before
// arrives late and must not replace what it shows now.
TEST_F(IconCacheTest, AnAnswerForAReplacedSourceIsDropped) {
    IconCache cache = quickCache();
    server->serve("/old.png", {{.body = png, .delay = 200ms}});
    std::string old = server->url("/old.png");
    std::string now = server->url("/now.png");
    writeFile(cache.localPath(now), widePng);

    auto image = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(image.get(), old, "package-x-generic-symbolic");
    cache.Apply(image.get(), "org.example.Now", "package-x-generic-symbolic");

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<std::string> answers;
    cache.ApplyPictureWithFallback(picture.get(), old, "",
                                   [&](bool ok) { answers.push_back(std::format("old:{}", ok)); });
    cache.ApplyPictureWithFallback(picture.get(), now, "",
                                   [&](bool ok) { answers.push_back(std::format("now:{}", ok)); });
    // Another widget waiting for the same address still gets it.
    auto other = ownedWidget<GtkPicture>(gtk_picture_new());
    cache.ApplyPicture(other.get(), old);

    ASSERT_TRUE(runMainUntil([&] { return shownWidth(other.get()) == PngWidth; }, 5s));
    runMainFor(100ms);
    EXPECT_EQ(imageIconName(image.get()), "org.example.Now");
    EXPECT_EQ(shownWidth(picture.get()), WideWidth);
    EXPECT_EQ(answers, std::vector<std::string>{"now:true"});
}

// A slide's callback touches the slide, which the cache does not keep: once
// the slide is gone the callback is not run.
TEST_F(IconCacheTest, ACallbackRunsOnlyWhileItsOwnerLives) {
    IconCache cache = quickCache();
    server->serve("/shot.png", {{.body = png, .delay = 200ms}});
    std::string address = server->url("/shot.png");
    std::vector<std::string> answers;
    auto kept = ownedWidget<GtkStack>(gtk_stack_new());
    GtkWidget* dropped = gtk_stack_new();
    g_object_ref_sink(dropped);
    for (auto [name, owner] : {std::pair{"kept", GTK_WIDGET(kept.get())}, std::pair{"dropped", dropped}}) {
        auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
        cache.ApplyPictureWithFallback(
            picture.get(), address, "", [&answers, name](bool) { answers.push_back(name); }, G_OBJECT(owner));
    }
    g_object_unref(dropped);
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    runMainFor(100ms);
    EXPECT_EQ(answers, std::vector<std::string>{"kept"});
}

// Threads in this process now.
int threadCount() {
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// A grid of 200 cards whose pictures are all missing from the cache.
TEST_F(IconCacheTest, ManyMissingPicturesUseABoundedNumberOfThreads) {
    IconCache cache = quickCache();
    constexpr int Pictures = 200;
    std::vector<GObjectPtr<GtkPicture>> pictures;
    int answered = 0;
    int before = threadCount();
    int most = before;
    for (int i = 0; i < Pictures; ++i) {
        std::string path = std::format("/shot-{}.png", i);
        server->serve(path, {{.body = png, .delay = 20ms}});
        pictures.push_back(ownedWidget<GtkPicture>(gtk_picture_new()));
        cache.ApplyPictureWithFallback(pictures.back().get(), server->url(path), "", [&](bool ok) {
            EXPECT_TRUE(ok);
            ++answered;
        });
    }
    ASSERT_TRUE(runMainUntil(
        [&] {
            most = std::max(most, threadCount());
            return answered == Pictures;
        },
        30s));
    EXPECT_LE(server->mostAtOnce(), 4) << "downloads at once";
    // The server answers each request on a thread of its own, as many as the
    // downloads it serves at once.
    EXPECT_LE(most - before, 2 * 4 + 2) << "threads started";
}

}  // namespace
}  // namespace store::ui
