#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "support/http_server.hpp"
#include "ui/flatpakref_fetch.hpp"

namespace store::ui {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;

constexpr const char* Ref = "[Flatpak Ref]\nName=org.example.App\n";

class FlatpakrefFetch : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = HttpServer::start();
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
    EXPECT_EQ(FlatpakrefTimeLimit, 30s);
    server->serve("/slow.flatpakref", {{.body = Ref, .delay = 5s}});
    auto start = std::chrono::steady_clock::now();
    auto text = fetchFlatpakref(server->url("/slow.flatpakref"), 300ms);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().text(), "context deadline exceeded");
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 3s);
}

TEST_F(FlatpakrefFetch, ARefusedConnectionIsAnError) {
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
        EXPECT_NE(missing.error().text().find(source), std::string::npos) << missing.error().text();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace store::ui
