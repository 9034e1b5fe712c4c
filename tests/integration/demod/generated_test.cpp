// Generated catalogues: made-up apps added to the demo catalogue at any size,
// the same on every start and in both daemons, with known shares matched by
// searches, installed and updatable, and pictures drawn on request.

#include <libsoup/soup.h>
#include <sys/wait.h>

#include <map>
#include <set>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Measures the demo catalogue first, then restarts the daemons with --generate and checks the
// difference or the known shares, so that most expectations do not depend on the demo's own size.
// Requests go through the DemodTest fixture, which reads JSON answers into records or gives them
// as text for comparing restarts. The picture test follows addresses from search hits to the image
// server. The last test runs the program directly, because it needs the exit status and standard
// error of a start that is refused.
constexpr std::string_view PNGSignature = "\x89PNG\r\n\x1a\n";

class GeneratedTest : public DemodTest {
protected:
    void startBoth(std::vector<std::string> args) {
        startDaemon("system", args);
        startDaemon("user", args);
    }
    // The distinct apps a search finds in either daemon.
    std::set<std::string> appsFound(const std::string& text) {
        // The set merges both daemons' hits by AppID, so an app that both offer counts once.
        std::set<std::string> apps;
        for (const BusObject* object : {&SystemStore, &UserStore}) {
            for (const auto& hit : decoded<std::vector<SearchResult>>(*object, "Search", {text})) {
                apps.insert(hit.AppID);
            }
        }
        return apps;
    }
};

TEST_F(GeneratedTest, AddsAppsOverEveryBackendAndCategoryWithKnownSearchShares) {
    startBoth({});
    // An empty search text matches the whole catalogue. The demo's size has to be taken before the
    // restarts, as the options are read at start.
    std::size_t demo = appsFound("").size();
    restartDaemon("system", {"--generate=1200"});
    restartDaemon("user", {"--generate=1200"});

    std::set<std::string> everything = appsFound("");
    // Holds only if both daemons make the same IDs and none equals a demo app's: different IDs per
    // daemon would push the union above demo + 1200.
    EXPECT_EQ(everything.size(), demo + 1200);
    // The keywords no demo app has: every second generated app, every hundredth.
    EXPECT_EQ(appsFound("evergreen").size(), 600u);
    EXPECT_EQ(appsFound("handpicked").size(), 12u);

    std::set<std::string> backends;
    std::map<std::string, int> withIcon;
    std::size_t withScreenshots = 0;
    for (const BusObject* object : {&SystemStore, &UserStore}) {
        for (const auto& hit : decoded<std::vector<SearchResult>>(*object, "Search", {""})) {
            for (const auto& source : hit.Sources) backends.insert(source.Backend);
            // Counts hits, not distinct apps: one that both daemons return adds two. That is
            // enough for the comparisons below, which need no exact number.
            ++withIcon[hit.IconURL.empty() ? "none" : "icon"];
            withScreenshots += hit.AppStream && !hit.AppStream->Screenshots.empty() ? 1 : 0;
        }
        for (const auto& hit : decoded<std::vector<SearchResult>>(*object, "Search", {"evergreen"})) {
            // Lengths of real catalogues' names and summaries.
            EXPECT_GE(hit.Name.size(), 4u) << hit.Name;
            // size() counts bytes, so a letter outside ASCII takes more than one of the 24.
            EXPECT_LE(hit.Name.size(), 24u) << hit.Name;
            EXPECT_GE(hit.Summary.size(), 10u) << hit.Summary;
            EXPECT_LE(hit.Summary.size(), 70u) << hit.Summary;
            EXPECT_FALSE(hit.Description.empty()) << hit.AppID;
        }
    }
    for (const auto& backend : {"flatpak", "apt", "snap", "brew", "nix", "appimage", "distrobox", "pwa"}) {
        EXPECT_TRUE(backends.contains(backend)) << backend;
    }
    EXPECT_GT(withIcon["icon"], withIcon["none"]);
    EXPECT_GT(withIcon["none"], 0);
    EXPECT_GT(withScreenshots, 200u);

    // Each main category gets its share: 1 in 12, and Development and Game 2 in 12.
    for (const auto& category : decoded<std::vector<CategoryCount>>(SystemStore, "ListCategories")) {
        // With 1200 generated apps, 1 in 12 is 100 and 2 in 12 is 200. The lower bound is the
        // generated share alone; the 20 above it leave room for demo apps in the category.
        std::size_t share = category.Name == "Development" || category.Name == "Game" ? 200 : 100;
        EXPECT_GE(category.Count, static_cast<std::int64_t>(share)) << category.Name;
        EXPECT_LE(category.Count, static_cast<std::int64_t>(share + 20)) << category.Name;
    }
}

TEST_F(GeneratedTest, TheSameCountMakesTheSameAppsOnEveryStart) {
    startDaemon("user", {"--generate=500"});
    std::string first = answer(UserStore, "Search", {"handpicked"});
    std::string installed = answer(UserStore, "ListInstalled");
    restartDaemon("user", {"--generate=500"});
    EXPECT_EQ(answer(UserStore, "Search", {"handpicked"}), first);
    EXPECT_EQ(answer(UserStore, "ListInstalled"), installed);
    // Two failed or empty answers would also compare equal; the gen- prefix shows that the search
    // did return generated apps.
    EXPECT_NE(first.find("gen-"), std::string::npos);
}

TEST_F(GeneratedTest, InstallsAShareInEachScopeAndALongUsedMachineHasMany) {
    // Installed packages and updates per role: those of the demo catalogue, then with generated apps.
    using Counts = std::map<std::string, std::pair<std::size_t, std::size_t>>;
    auto counted = [&] {
        Counts counts;
        for (const BusObject* object : {&SystemStore, &UserStore}) {
            auto installed = decoded<std::vector<InstalledPackage>>(*object, "ListInstalled");
            for (const auto& record : installed) EXPECT_EQ(record.Scope, object->role) << record.ID;
            // The pair holds the installed packages first and the updates second; the checks below
            // rely on that order.
            counts[object->role] = {installed.size(), decoded<std::vector<UpdateInfo>>(*object, "CheckUpdates").size()};
        }
        return counts;
    };
    startBoth({});
    Counts demo = counted();

    struct Case {
        std::vector<std::string> args;
        std::size_t system, user;                // generated packages installed
        std::size_t systemUpdates, userUpdates;  // of them with an update
    };
    // With --long-used, three quarters of the packages are in the system scope and 15% have an
    // update: 3000 apps give 1500 and 500 installed, 225 and 75 updates. With 400 apps all 400 are
    // installed, 300 and 100, with 45 and 15 updates.
    for (const Case& c :
         {Case{{"--generate=2000"}, 50, 50, 12, 12}, Case{{"--generate=3000", "--long-used"}, 1500, 500, 225, 75},
          // Fewer apps than a long-used machine has: what the count allows.
          Case{{"--generate=400", "--long-used"}, 300, 100, 45, 15}}) {
        SCOPED_TRACE(c.args.front());
        restartDaemon("system", c.args);
        restartDaemon("user", c.args);
        Counts counts = counted();
        // Subtracting the baseline leaves the generated packages. The counts are unsigned, so a
        // result below the baseline wraps to a huge number and still fails.
        EXPECT_EQ(counts["system"].first - demo["system"].first, c.system);
        EXPECT_EQ(counts["system"].second - demo["system"].second, c.systemUpdates);
        EXPECT_EQ(counts["user"].first - demo["user"].first, c.user);
        EXPECT_EQ(counts["user"].second - demo["user"].second, c.userUpdates);
    }
    for (const auto& update : decoded<std::vector<UpdateInfo>>(UserStore, "CheckUpdates")) {
        EXPECT_LT(update.CurrentVersion, update.NewVersion) << update.PackageID;
    }
}

TEST_F(GeneratedTest, PicturesAreDrawnOnRequest) {
    startDaemon("system", {"--generate=100"});
    std::set<std::string> addresses;
    // No demo app has this keyword, so each hit is a generated app.
    for (const auto& hit : decoded<std::vector<SearchResult>>(SystemStore, "Search", {"evergreen"})) {
        for (const auto& [size, url] : hit.IconURLs) addresses.insert(url);
        for (const auto& shot : hit.AppStream->Screenshots) {
            addresses.insert(shot.URL);
            addresses.insert(shot.Thumbnail);
        }
    }
    // Without enough addresses the loop below would pass while fetching little or nothing.
    ASSERT_GT(addresses.size(), 50u);
    for (const auto& url : addresses) {
        auto [status, body] = fetchLoopback(url);
        EXPECT_EQ(status, SOUP_STATUS_OK) << url;
        EXPECT_TRUE(body.starts_with(PNGSignature)) << url;
    }
    // Addresses of generated apps that name no picture.
    for (const auto& path :
         {"icons/gen-4-65.png", "icons/gen-4.png", "screenshots/gen-5-9.png", "screenshots/gen-5-0.png",
          "screenshots/gen-5-1-large.png", "icons/gen-99999999-64.png", "icons/gen--64.png"}) {
        // The path is appended as it stands, so imagesURL has to end in a slash.
        EXPECT_EQ(fetchLoopback(imagesURL("system") + path).first, SOUP_STATUS_NOT_FOUND) << path;
    }
}

TEST_F(GeneratedTest, CountsOutOfRangeAreRefused) {
    // A count below zero, one above the limit, and --long-used without the --generate it depends
    // on.
    for (std::string_view wrong : {"--generate=-1", "--generate=200001", "--long-used"}) {
        std::string arg(wrong);
        const char* argv[] = {DemodProcess::program(), "--role=user", arg.c_str(), nullptr};
        gchar* err = nullptr;
        gint status = 0;
        // The return value only tells whether the program ran; its exit status comes back in
        // status and its standard error in err, which the caller frees.
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                 nullptr, nullptr, &err, &status, nullptr));
        std::string message = err;
        g_free(err);
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << wrong;
        // The message must name the option: "--generate=-1" is cut to "--generate", while
        // "--long-used" has no equals sign, so find gives npos and substr keeps it whole.
        EXPECT_NE(message.find(arg.substr(0, arg.find('='))), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace store::testing
