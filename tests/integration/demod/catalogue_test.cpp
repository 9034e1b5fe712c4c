// What the demo catalogue offers through both daemons, and its pictures,
// downloaded from the daemons' image servers as the store's icon cache would.

#include <libsoup/soup.h>

#include <algorithm>
#include <set>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Each test starts both daemons, calls their bus methods, and compares the replies, decoded into
// the store's own types. The first test sets mostly lower bounds, so the catalogue may grow; the
// second pins exact values of a few apps, which must change together with their entries. The third
// gathers picture addresses from a search, then reads every one. The signature holds no zero byte,
// so a view built from the literal keeps all eight bytes.
constexpr std::string_view PNGSignature = "\x89PNG\r\n\x1a\n";

class CatalogueTest : public DemodTest {
protected:
    void SetUp() override {
        DemodTest::SetUp();
        startDaemon("system");
        startDaemon("user");
    }
    // Joins the hits of both daemons, the system one's first, without merging: an app offered by
    // both appears twice, so callers must count distinct IDs.
    std::vector<SearchResult> everything() {
        auto all = decoded<std::vector<SearchResult>>(SystemStore, "Search", {""});
        auto user = decoded<std::vector<SearchResult>>(UserStore, "Search", {""});
        all.insert(all.end(), user.begin(), user.end());
        return all;
    }
};

TEST_F(CatalogueTest, OffersEnoughAppsCategoriesAndBackends) {
    auto hits = everything();
    std::set<std::string> apps, backends, remotes;
    bool severalSources = false;
    for (const auto& hit : hits) {
        apps.insert(hit.AppID);
        // Needs one hit that itself lists two or more sources; separate hits for the same app from
        // the two daemons do not count.
        severalSources = severalSources || hit.Sources.size() > 1;
        for (const auto& source : hit.Sources) {
            backends.insert(source.Backend);
            remotes.insert(source.Source);
        }
    }
    EXPECT_GE(apps.size(), 60u);
    EXPECT_TRUE(severalSources);
    for (const auto& backend : {"flatpak", "apt", "nix", "brew", "snap", "appimage"}) {
        EXPECT_TRUE(backends.contains(backend)) << backend;
    }
    EXPECT_TRUE(remotes.contains("flathub"));

    std::set<std::string> categories;
    for (const BusObject* object : {&SystemStore, &UserStore}) {
        for (const auto& category : decoded<std::vector<CategoryCount>>(*object, "ListCategories")) {
            // The count must agree with the list sent beside it: 7 apps need a Count of 7.
            EXPECT_EQ(category.Count, static_cast<std::int64_t>(category.Apps.size())) << category.Name;
            categories.insert(category.Name);
        }
        // Asked of each daemon on its own, so entries in one cannot make up for an empty list in
        // the other.
        EXPECT_FALSE(decoded<std::vector<InstalledPackage>>(*object, "ListInstalled").empty());
        EXPECT_FALSE(decoded<std::vector<UpdateInfo>>(*object, "CheckUpdates").empty());
        EXPECT_FALSE(decoded<std::vector<EntryDuplicate>>(*object, "ListEntryDuplicates").empty());
    }
    // Names from both daemons share one set, so a category found in both counts once.
    EXPECT_GE(categories.size(), 10u);
    auto games = decoded<std::vector<SearchResult>>(SystemStore, "SearchByCategory", {"game"});
    EXPECT_GE(games.size(), 5u);
}

TEST_F(CatalogueTest, AppsCarryCatalogueMetadata) {
    auto details = decoded<Package>(SystemStore, "GetDetails", {"net.fernwood.Inkwell", "flatpak"});
    // Must end the test on failure, as the next line dereferences the metadata.
    ASSERT_TRUE(details.AppStream);
    const AppStream& meta = *details.AppStream;
    EXPECT_EQ(meta.Developer, "Fernwood Collective");
    EXPECT_TRUE(meta.Verified);
    EXPECT_EQ(meta.OriginRemote, "flathub");
    EXPECT_FALSE(meta.Categories.empty());
    EXPECT_FALSE(meta.Keywords.empty());
    EXPECT_FALSE(meta.Paragraphs.empty());
    EXPECT_FALSE(meta.DonationURL.empty());
    EXPECT_FALSE(meta.Screenshots.empty());
    // An assertion rather than an expectation, because the first release is read below.
    ASSERT_GE(meta.Releases.size(), 2u);
    EXPECT_FALSE(meta.Releases[0].Notes.empty());
    EXPECT_FALSE(meta.Releases[0].Date.empty());
    EXPECT_EQ(details.AddonCount, 2);
    EXPECT_EQ(details.DesktopIDs, std::vector<std::string>{"net.fernwood.Inkwell.desktop"});

    auto game = decoded<Package>(SystemStore, "GetDetails", {"games.vey.Lanterns", "flatpak"});
    ASSERT_TRUE(game.AppStream);
    EXPECT_EQ(game.AppStream->ContentRatingAge, 12);
    // The same app from another remote is another package with its own ID.
    auto beta = decoded<Package>(UserStore, "GetDetails", {"net.fernwood.Inkwell//beta", "flatpak"});
    ASSERT_TRUE(beta.AppStream);
    EXPECT_EQ(beta.AppStream->OriginRemote, "fernwood-beta");
}

TEST_F(CatalogueTest, PicturesAreServedOverHTTPAndFromFiles) {
    std::set<std::string> addresses, files;
    std::size_t iconNames = 0;
    for (const auto& hit : decoded<std::vector<SearchResult>>(SystemStore, "Search", {""})) {
        // The set drops repeated addresses, so a picture shared by several apps is downloaded
        // once.
        for (const auto& [size, url] : hit.IconURLs) addresses.insert(url);
        if (hit.IconURL.starts_with("file://")) {
            files.insert(hit.IconURL.substr(7));
        } else if (!hit.IconURL.starts_with("http://")) {
            ++iconNames;
        }
        for (const auto& shot : hit.AppStream->Screenshots) {
            addresses.insert(shot.URL);
            addresses.insert(shot.Thumbnail);
        }
    }
    EXPECT_GT(iconNames, 0u);
    EXPECT_FALSE(files.empty());
    // Also keeps the download loop from passing with nothing to check.
    ASSERT_GT(addresses.size(), 100u);

    for (const auto& url : addresses) {
        // Ends the test before an address outside the system daemon's image server is fetched.
        ASSERT_TRUE(url.starts_with(imagesURL("system"))) << url;
        auto [status, body] = fetchLoopback(url);
        EXPECT_EQ(status, SOUP_STATUS_OK) << url;
        EXPECT_TRUE(body.starts_with(PNGSignature)) << url;
    }
    for (const auto& path : files) {
        gchar* contents = nullptr;
        gsize size = 0;
        ASSERT_TRUE(g_file_get_contents(path.c_str(), &contents, &size, nullptr)) << path;
        // An expectation does not return on failure, so the buffer is still freed below.
        EXPECT_TRUE(std::string_view(contents, size).starts_with(PNGSignature)) << path;
        g_free(contents);
    }
    // Names the server must answer with "not found": other file types, a bare folder and an
    // extension without a name.
    for (const auto& outside : {"catalogue.json", "icons/", "icons/x.txt", "images.stamp", "screenshots/.png"}) {
        EXPECT_EQ(fetchLoopback(imagesURL("system") + outside).first, SOUP_STATUS_NOT_FOUND) << outside;
    }
}

}  // namespace
}  // namespace store::testing
