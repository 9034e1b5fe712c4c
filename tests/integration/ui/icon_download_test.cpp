/*
 * Checks IconDownloader against a local HTTP server: where a body ends up, what a failure leaves
 * behind, and how often and how fast it tries again. Each test gets a fresh server and a cache
 * directory that does not exist yet. It asks localPath for the file belonging to an address and
 * passes both to fetch for one attempt or to fetchWithRetries for up to three.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/http_server.hpp"
#include "ui/fetch/icon_downloader.hpp"

namespace store::ui {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened reads as empty, so a comparison with the expected body fails
    // without an extra check.
    text << in.rdbuf();
    return text.str();
}

// Files in dir other than the finished ones (temporary leftovers).
std::vector<std::string> temporaryFiles(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".tmp") out.push_back(entry.path().filename());
    }
    return out;
}

class IconDownload : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = HttpServer::start();
        ASSERT_TRUE(started) << started.error().text();
        server = std::move(*started);
        // Two missing levels lie below the directory with the process number, so the downloader
        // has to create parents as well. TearDown climbs the same two levels to remove everything.
        dir = std::filesystem::path(g_get_tmp_dir()) / ("icon-download-" + std::to_string(getpid())) / "a" / "icons";
    }
    void TearDown() override { std::filesystem::remove_all(dir.parent_path().parent_path()); }

    std::unique_ptr<HttpServer> server;
    std::filesystem::path dir;
};

TEST_F(IconDownload, MakesItsDirectoryAndWritesTheBodyIntoTheCacheFile) {
    IconDownloader files(dir.string());
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    std::string png(200 * 1024, '\x89');
    server->serve("/icon.png", {{.body = png}});
    std::string address = server->url("/icon.png");
    std::string path = files.localPath(address);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), dir);

    ASSERT_TRUE(files.fetch(address, path));
    EXPECT_EQ(readFile(path), png);
    EXPECT_TRUE(temporaryFiles(dir).empty());
}

TEST_F(IconDownload, FailedDownloadsLeaveNoFile) {
    IconDownloader files(dir.string(), {.perAttempt = 300ms, .pause = 0ms});
    server->serve("/missing.png", {{.status = 404, .reason = "Not Found"}});
    // A redirect is not followed but fails like any other status than success.
    server->serve("/moved.png", {{.status = 301, .reason = "Moved Permanently"}});
    // Ten times the limit per attempt. The 2 s bound below shows that fetch gave up by itself
    // instead of waiting out the 3 s.
    server->serve("/slow.png", {{.body = "late", .delay = 3s}});
    struct Case {
        std::string address;
        std::string error;
    };
    // The last two addresses fail before any request: one has a scheme that is not supported, the
    // other has no host.
    const Case cases[] = {
        {server->url("/missing.png"), "status 404"},
        {server->url("/moved.png"), "status 301"},
        {server->url("/slow.png"), "context deadline exceeded"},
        {"ftp://127.0.0.1/icon.png", "unsupported address ftp://127.0.0.1/icon.png"},
        {"https:///icon.png", "unsupported address https:///icon.png"},
    };
    for (const auto& c : cases) {
        std::string path = files.localPath(c.address);
        auto start = std::chrono::steady_clock::now();
        auto fetched = files.fetch(c.address, path);
        ASSERT_FALSE(fetched) << c.address;
        EXPECT_EQ(fetched.error().text(), c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.address;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.address;
    }
    // Checked once after all cases, the timed-out one included: a failed attempt must also remove
    // its temporary file.
    EXPECT_TRUE(temporaryFiles(dir).empty());
}

TEST_F(IconDownload, RetriesTwiceWithPausesAndStopsAtTheFirstSuccess) {
    IconDownloader files(dir.string(), {.perAttempt = 2s, .pause = 200ms});
    // Each request takes the next reply in the list, so the third attempt is the first to succeed.
    server->serve("/flaky.png", {{.status = 500, .reason = "Oops"}, {.status = 503, .reason = "Busy"}, {.body = "ok"}});
    // Two replies for three attempts: the server repeats its last one, so the third attempt gets
    // 502 again and the counts below come out as 3.
    server->serve("/broken.png", {{.status = 404, .reason = "Not Found"}, {.status = 502, .reason = "Bad Gateway"}});

    std::string flaky = server->url("/flaky.png");
    ASSERT_TRUE(files.fetchWithRetries(flaky, files.localPath(flaky)));
    EXPECT_EQ(readFile(files.localPath(flaky)), "ok");
    auto times = server->requests("/flaky.png");
    ASSERT_EQ(times.size(), 3u);
    // The pause is 200 ms; 10 ms of slack allows for timer rounding.
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 190ms);

    // Three attempts at most; the last attempt's error is the result.
    std::string broken = server->url("/broken.png");
    auto failed = files.fetchWithRetries(broken, files.localPath(broken));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "status 502");
    EXPECT_EQ(server->requests("/broken.png").size(), 3u);
}

TEST_F(IconDownload, AnUncreatableDirectoryMakesDownloadsFailNotCrash) {
    std::filesystem::create_directories(dir.parent_path());
    // A regular file takes the place of the cache directory, so the directory below it cannot be
    // created. The constructor must put up with that and leave the error to the fetch.
    std::ofstream(dir) << "a file where the directory should be";
    IconDownloader files((dir / "icons").string(), {.perAttempt = 1s, .pause = 0ms});
    // The server would answer properly, so the failure can only come from the local side.
    server->serve("/icon.png", {{.body = "png"}});
    std::string address = server->url("/icon.png");
    auto fetched = files.fetchWithRetries(address, files.localPath(address));
    EXPECT_FALSE(fetched);
}

}  // namespace
}  // namespace store::ui
