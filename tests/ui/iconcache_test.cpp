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
#include "ui/iconcache.hpp"

namespace store::ui {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;
using testing::runMainFor;
using testing::runMainUntil;

// A 2×2 PNG, so the widgets really load what the cache gives them.
std::string pngBytes() {
    static const guchar pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GBytes* data = g_bytes_new_static(pixels, sizeof pixels);
    auto texture = GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(2, 2, GDK_MEMORY_R8G8B8A8, data, 8));
    g_bytes_unref(data);
    GBytes* png = gdk_texture_save_to_png_bytes(texture.get());
    gsize size = 0;
    auto* bytes = static_cast<const char*>(g_bytes_get_data(png, &size));
    std::string out(bytes, size);
    g_bytes_unref(png);
    return out;
}

std::string pictureFile(GtkPicture* picture) {
    GFile* file = gtk_picture_get_file(picture);
    if (file == nullptr) return "";
    gchar* path = g_file_get_path(file);
    std::string out = path ? path : "";
    g_free(path);
    return out;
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
    const std::string png = pngBytes();
};

TEST_F(IconCacheTest, ApplyShowsIconNamesAndLocalFilesAtOnce) {
    IconCache cache = quickCache();
    std::string local = (dir / "local.png").string();
    writeFile(local, png);

    auto image = ownedWidget<GtkImage>(gtk_image_new());
    cache.Apply(image.get(), "", "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "package-x-generic-symbolic");

    cache.Apply(image.get(), "application-x-executable-symbolic", "package-x-generic-symbolic");
    EXPECT_EQ(imageIconName(image.get()), "application-x-executable-symbolic");

    cache.Apply(image.get(), "file://" + local, "package-x-generic-symbolic");
    EXPECT_TRUE(imageShowsPicture(image.get()));

    // An address already in the cache needs no request.
    std::string cached = server->url("/cached.png");
    writeFile(cache.localPath(cached), png);
    cache.Apply(image.get(), "", "package-x-generic-symbolic");
    cache.Apply(image.get(), cached, "package-x-generic-symbolic");
    EXPECT_TRUE(imageShowsPicture(image.get()));
    EXPECT_TRUE(server->requests("/cached.png").empty());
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
    EXPECT_TRUE(imageShowsPicture(second.get()));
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

TEST_F(IconCacheTest, PicturesAnsweredAtOnce) {
    IconCache cache = quickCache();
    struct Case {
        const char* source;
        const char* fallback;
        bool ok;
        const char* file;
    };
    const Case cases[] = {
        {"", "", false, ""},
        // A "file://" source counts without looking for the file.
        {"file:///no/such/shot.png", "", true, "/no/such/shot.png"},
        {"", "file:///no/such/fallback.png", true, "/no/such/fallback.png"},
        {"file:///no/such/shot.png", "file:///no/such/fallback.png", true, "/no/such/shot.png"},
        // Pictures take no icon names.
        {"application-x-executable-symbolic", "", false, ""},
        {"", "application-x-executable-symbolic", false, ""},
    };
    for (const auto& c : cases) {
        auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
        std::vector<bool> answers;
        cache.ApplyPictureWithFallback(picture.get(), c.source, c.fallback, [&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(answers, std::vector<bool>{c.ok}) << c.source << " | " << c.fallback;
        EXPECT_EQ(pictureFile(picture.get()), c.file) << c.source << " | " << c.fallback;
    }
}

TEST_F(IconCacheTest, ACachedPictureIsShownAtOnceWithoutARequest) {
    IconCache cache = quickCache();
    std::string address = server->url("/shot.png?w=640");
    writeFile(cache.localPath(address), png);

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<bool> answers;
    cache.ApplyPictureWithFallback(picture.get(), address, "", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(pictureFile(picture.get()), cache.localPath(address));
    runMainFor(100ms);
    EXPECT_TRUE(server->requests("/shot.png?w=640").empty());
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
    EXPECT_EQ(pictureFile(first.get()), cache.localPath(address));
    EXPECT_EQ(pictureFile(second.get()), cache.localPath(address));
    EXPECT_EQ(server->requests("/shot.png").size(), 1u);
}

TEST_F(IconCacheTest, APictureFallsBackWhenItsSourceCannotBeHad) {
    IconCache cache = quickCache();
    server->serve("/gone.png", {{.status = 404, .reason = "Not Found"}});
    server->serve("/fallback.png", {{.body = png}});
    std::string source = server->url("/gone.png");
    std::string fallback = server->url("/fallback.png");

    auto picture = ownedWidget<GtkPicture>(gtk_picture_new());
    std::vector<bool> answers;
    cache.ApplyPictureWithFallback(picture.get(), source, fallback, [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(runMainUntil([&] { return !answers.empty(); }, 5s));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(pictureFile(picture.get()), cache.localPath(fallback));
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
    EXPECT_EQ(pictureFile(another.get()), cache.localPath(fallback));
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
    EXPECT_EQ(pictureFile(picture.get()), "");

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
    std::string shown;
    bool answered = false;
    cache.ApplyPictureWithFallback(GTK_PICTURE(picture), address, "", [&, picture](bool ok) {
        // Safe: the cache still holds the picture here.
        shown = pictureFile(GTK_PICTURE(picture));
        answered = ok;
    });
    g_object_unref(picture);

    ASSERT_TRUE(runMainUntil([&] { return answered; }, 5s));
    EXPECT_EQ(shown, cache.localPath(address));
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
    EXPECT_EQ(pictureFile(GTK_PICTURE(picture)), cache.localPath(address));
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
    writeFile(cache.localPath(now), png);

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

    ASSERT_TRUE(runMainUntil([&] { return pictureFile(other.get()) == cache.localPath(old); }, 5s));
    runMainFor(100ms);
    EXPECT_EQ(imageIconName(image.get()), "org.example.Now");
    EXPECT_EQ(pictureFile(picture.get()), cache.localPath(now));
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
