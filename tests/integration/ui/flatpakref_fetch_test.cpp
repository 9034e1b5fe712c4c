/*
 * Checks fetchFlatpakref against a local HTTP server and the file system. A source with a
 * lower-case web prefix is downloaded, and any other is read as a local path. The two sides treat
 * size differently: a download is cut at the limit and succeeds, while a larger file is refused.
 * The fixture starts a fresh server for each download test, which scripts a path with serve and
 * then fetches its url.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/http_server.hpp"
#include "ui/fetch/flatpakref_fetch.hpp"

namespace store::ui {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;

constexpr const char* Ref = "[Flatpak Ref]\nName=org.example.App\n";

class FlatpakrefFetch : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = HttpServer::start();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use server
        // without checking it.
        ASSERT_TRUE(started) << started.error().text();
        server = std::move(*started);
    }
    std::unique_ptr<HttpServer> server;
};

TEST_F(FlatpakrefFetch, DownloadsTheWholeBody) {
    server->serve("/app.flatpakref", {{.body = Ref}});
    auto text = fetchFlatpakref(server->url("/app.flatpakref"));
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_EQ(*text, Ref);
}

TEST_F(FlatpakrefFetch, CutsALongBodyAtOneMebibyte) {
    // One and a half times the limit, with an L as the last byte that still fits. Finding it at
    // the end shows that the first part of the body was kept, to the exact byte.
    std::string big(FlatpakrefMaxBytes + FlatpakrefMaxBytes / 2, 'x');
    big[FlatpakrefMaxBytes - 1] = 'L';
    server->serve("/big.flatpakref", {{.body = big}});
    auto text = fetchFlatpakref(server->url("/big.flatpakref"));
    ASSERT_TRUE(text) << text.error().text();
    ASSERT_EQ(text->size(), FlatpakrefMaxBytes);
    EXPECT_EQ(text->back(), 'L');
}

TEST_F(FlatpakrefFetch, AStatusOtherThan200IsTheServersStatusLine) {
    struct Case {
        unsigned status;
        const char* reason;
        const char* error;
    };
    // The reason comes from the server's reply and not from a table of known codes, as the made-up
    // 503 text shows. 204 fails too although it is a success code: only 200 counts, and the body
    // sent along is ignored.
    const Case cases[] = {
        {404, "Not Found", "server returned 404 Not Found"},
        {500, "Internal Server Error", "server returned 500 Internal Server Error"},
        {503, "Down For Maintenance", "server returned 503 Down For Maintenance"},
        {204, "No Content", "server returned 204 No Content"},
    };
    for (const auto& c : cases) {
        std::string path = "/status-" + std::to_string(c.status);
        server->serve(path, {{.status = c.status, .reason = c.reason, .body = Ref}});
        auto text = fetchFlatpakref(server->url(path));
        ASSERT_FALSE(text) << c.status;
        EXPECT_EQ(text.error().text(), c.error);
    }
}

TEST_F(FlatpakrefFetch, ASlowServerRunsIntoTheTimeLimit) {
    // Pins the default limit, since the call below passes its own of 300 ms to keep the test
    // short.
    EXPECT_EQ(FlatpakrefTimeLimit, 30s);
    server->serve("/slow.flatpakref", {{.body = Ref, .delay = 5s}});
    auto start = std::chrono::steady_clock::now();
    auto text = fetchFlatpakref(server->url("/slow.flatpakref"), 300ms);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().text(), "context deadline exceeded");
    // 10 ms of slack below the limit allows for timer rounding. The upper bound lies under the
    // server's 5 s delay, so the fetch cannot have waited for the reply.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 3s);
}

TEST_F(FlatpakrefFetch, ARefusedConnectionIsAnError) {
    // The address is taken while the server still runs. After the reset nothing listens on its
    // port, and the connection is refused.
    std::string address = server->url("/gone.flatpakref");
    server.reset();
    auto text = fetchFlatpakref(address);
    ASSERT_FALSE(text);
    EXPECT_FALSE(text.error().text().empty());
}

TEST(FlatpakrefFetchFile, ReadsAnyOtherSourceAsALocalPath) {
    auto dir = std::filesystem::path(g_get_tmp_dir()) / ("flatpakref-fetch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "app.flatpakref";
    // The temporary stream closes at the end of the statement, so the text is on file before it is
    // fetched.
    std::ofstream(file) << Ref;

    auto text = fetchFlatpakref(file.string());
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_EQ(*text, Ref);

    // The web prefixes are matched with their case: this is a (missing) path.
    const std::string missingFile = (dir / "missing.flatpakref").string();
    for (const std::string& source : {std::string("HTTPS://127.0.0.1:1/app.flatpakref"),
                                      std::string("Http://127.0.0.1:1/app.flatpakref"), missingFile}) {
        auto missing = fetchFlatpakref(source);
        ASSERT_FALSE(missing) << source;
        // The error names the source exactly as given, which shows that it was tried as a path and
        // not rewritten.
        EXPECT_NE(missing.error().text().find(source), std::string::npos) << missing.error().text();
    }
    std::filesystem::remove_all(dir);
}

// A device, a pipe nobody writes to, or a huge file would keep the reader busy
// for ever or fill the memory: they are refused before reading.
TEST(FlatpakrefFetchFile, RefusesWhatIsNotASmallRegularFile) {
    auto dir = std::filesystem::path(g_get_tmp_dir()) / ("flatpakref-refuse-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto pipe = (dir / "pipe.flatpakref").string();
    // Nobody opens the writing end, so even opening this pipe for reading in the usual way would
    // block. The type has to be checked first.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto atLimit = (dir / "at-limit.flatpakref").string();
    std::ofstream(atLimit) << std::string(FlatpakrefMaxBytes, 'x');
    const auto tooBig = (dir / "too-big.flatpakref").string();
    // One byte over the limit is refused, while the file above, of exactly the limit, is read
    // whole.
    std::ofstream(tooBig) << std::string(FlatpakrefMaxBytes + 1, 'x');

    struct Case {
        std::string path;
        const char* error;  // nullptr: read
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file"},
        {pipe, " is not a regular file"},
        {dir.string(), " is not a regular file"},
        {tooBig, " is larger than 1 MiB"},
        {atLimit, nullptr},
    };
    for (const auto& c : cases) {
        auto text = fetchFlatpakref(c.path);
        if (c.error == nullptr) {
            ASSERT_TRUE(text) << c.path << ": " << text.error().text();
            EXPECT_EQ(text->size(), FlatpakrefMaxBytes);
            continue;
        }
        ASSERT_FALSE(text) << c.path;
        // The message is the path followed by the reason, so the two ends are checked separately
        // for paths that differ from run to run.
        EXPECT_TRUE(text.error().text().ends_with(c.error)) << text.error().text();
        EXPECT_TRUE(text.error().text().starts_with(c.path)) << text.error().text();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace store::ui
