// What a list of hits keeps: everything its cards, the install rules and the
// app page's first drawing read, without the catalogue text only the app
// page's full package shows, and the hit a page opens from it.

#include <gtest/gtest.h>

#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/rules/listing_rules.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {
namespace {

// Gives a value to each member that the tests below expect to be dropped. A member left empty here
// would make its check for emptiness pass without proving anything.
SearchResult fullHit() {
    SearchResult hit;
    hit.ID = "org.kalomi.Kalomi";
    hit.AppID = "org.kalomi.Kalomi";
    hit.Name = "Kalomi Notes";
    hit.Summary = "Organise notes and lists without an account";
    hit.Description = "Kalomi helps you organise notes and lists.\n\nEvery action has a keyboard shortcut.";
    hit.Backend = "flatpak";
    hit.Version = "3.4.1";
    hit.IconURL = "http://127.0.0.1/icons/gen-1-128.png";
    // The 128 entry repeats the single address, and both sizes have one, so this hit never needs
    // the single address as a fallback.
    hit.IconURLs = {{64, "http://127.0.0.1/icons/gen-1-64.png"}, {128, hit.IconURL}};
    hit.Homepage = "https://kalomi.example/";
    hit.DesktopIDs = {"org.kalomi.Kalomi.desktop"};
    hit.License = "MIT";
    hit.Size = 4 << 20;
    hit.AddonCount = 2;
    // emplace creates the catalogue data in place and returns a reference to it, so the lines
    // below fill the hit directly.
    AppStream& meta = hit.AppStream.emplace();
    meta.Developer = "The Kalomi Developers";
    meta.OriginRemote = "flathub";
    meta.DonationURL = "https://kalomi.example/donate";
    meta.Verified = true;
    meta.Categories = {"Office"};
    meta.Keywords = {"notes and lists", "evergreen"};
    meta.Paragraphs = {"Kalomi helps you organise notes and lists.", "Every action has a keyboard shortcut."};
    meta.Releases = {{.Version = "3.4.1", .Date = "2026-05-02", .Notes = "<p>Smaller fixes.</p>"}};
    meta.Translations = {"de", "fr"};
    // Two screenshots, so that cutting the list down to the first one shows.
    meta.Screenshots = {{.URL = "http://127.0.0.1/shots/1.png", .Thumbnail = "http://127.0.0.1/thumbs/1.png"},
                        {.URL = "http://127.0.0.1/shots/2.png", .Thumbnail = "http://127.0.0.1/thumbs/2.png"}};
    meta.HelpURL = "https://kalomi.example/help";
    // One source is installed for the user and the other is not installed, so the scope, version
    // and install choice rules have to tell them apart.
    hit.Sources = {{.Backend = "flatpak",
                    .Ref = "org.kalomi.Kalomi",
                    .Version = "3.4.1",
                    .Source = "flathub",
                    .Installed = true,
                    .Scope = "user"},
                   {.Backend = "apt", .Ref = "kalomi", .Version = "3.2.0", .Source = "trixie-main", .Scope = "system"}};
    hit.Installed = true;
    return hit;
}

// What is read of a listed hit before the app page has its package.
void expectSameReads(const SearchResult& kept, const SearchResult& full) {
    EXPECT_EQ(rowHeading(kept), rowHeading(full));
    EXPECT_EQ(cardSummary(kept), cardSummary(full));
    EXPECT_EQ(appPageMetaText(kept), appPageMetaText(full));
    // Only the target's ID is compared here, and for the install choices below only their number.
    EXPECT_EQ(appPageTarget(kept).ID, appPageTarget(full).ID);
    EXPECT_EQ(appPageScope(kept), appPageScope(full));
    EXPECT_EQ(installedScope(kept), installedScope(full));
    EXPECT_EQ(installedVersion(kept), installedVersion(full));
    EXPECT_EQ(installChoicesFor(kept, false).size(), installChoicesFor(full, false).size());
    EXPECT_EQ(kept.IconURLs, full.IconURLs);
    EXPECT_EQ(kept.Sources, full.Sources);
    EXPECT_EQ(kept.AddonCount, full.AddonCount);
    // A failed ASSERT leaves only this helper, not the test that called it. Past the next line,
    // both hits are known to have catalogue data and may be dereferenced.
    ASSERT_EQ(kept.AppStream.has_value(), full.AppStream.has_value());
    if (!kept.AppStream) return;
    EXPECT_EQ(kept.AppStream->Developer, full.AppStream->Developer);
    EXPECT_EQ(kept.AppStream->DonationURL, full.AppStream->DonationURL);
    EXPECT_EQ(kept.AppStream->Verified, full.AppStream->Verified);
    // Without screenshots there is nothing to compare. Otherwise exactly one is kept, whether the
    // full hit had one or two.
    if (full.AppStream->Screenshots.empty()) return;
    ASSERT_EQ(kept.AppStream->Screenshots.size(), 1u);
    EXPECT_EQ(kept.AppStream->Screenshots.front(), full.AppStream->Screenshots.front());
}

// A hit as a page opens it from a list.
SearchResult listedAndOpened(const SearchResult& full) {
    // Takes the same two steps as a page: the full hit is reduced to a listed one, which is then
    // widened to a SearchResult whose dropped members are empty.
    return resultOf(listedFrom(full));
}

TEST(ListingRules, KeepsWhatIsReadBeforeThePackageArrives) {
    SearchResult withoutSummary = fullHit();
    withoutSummary.Summary.clear();
    SearchResult withoutCatalogue = fullHit();
    withoutCatalogue.AppStream.reset();
    SearchResult oneShot = fullHit();
    // Already at the length a listing keeps, so the cut must leave it alone.
    oneShot.AppStream->Screenshots.resize(1);
    SearchResult rated = fullHit();
    // fullHit leaves these two members unset, so this variant is what proves that they are carried
    // over.
    rated.AppStream->ContentRatingAge = 12;
    rated.AppStream->VerifiedBy = "flathub";
    for (const SearchResult& full : {fullHit(), withoutSummary, withoutCatalogue, oneShot, rated}) {
        // The plain, one-screenshot and rated hits all report "catalogue data", so a failure under
        // that label may come from any of the three.
        SCOPED_TRACE(full.Summary.empty() ? "no summary" : full.AppStream ? "catalogue data" : "no catalogue data");
        ListedHit listed = listedFrom(full);
        SearchResult kept = resultOf(listed);
        expectSameReads(kept, full);
        // A card reads the listed hit itself.
        EXPECT_EQ(rowHeading(listed), rowHeading(full));
        EXPECT_EQ(cardSummary(listed), cardSummary(full));
        // What an ended operation compares: listing an opened hit again changes nothing.
        EXPECT_EQ(listedFrom(kept), listed);
        EXPECT_EQ(kept.AppStream.has_value(), full.AppStream.has_value());
        if (!full.AppStream) continue;
        // These members are not among those expectSameReads compares, so they are checked here.
        EXPECT_EQ(kept.AppStream->OriginRemote, full.AppStream->OriginRemote);
        EXPECT_EQ(kept.AppStream->VerifiedBy, full.AppStream->VerifiedBy);
        EXPECT_EQ(kept.AppStream->ContentRatingAge, full.AppStream->ContentRatingAge);
    }
}

TEST(ListingRules, DropsTheTextOnlyTheAppPageShows) {
    SearchResult hit = listedAndOpened(fullHit());
    // Holds only because this hit has a summary; without one the description is kept, as the last
    // test shows.
    EXPECT_TRUE(hit.Description.empty());
    EXPECT_TRUE(hit.Homepage.empty());
    EXPECT_TRUE(hit.DesktopIDs.empty());
    EXPECT_TRUE(hit.AppStream->Paragraphs.empty());
    EXPECT_TRUE(hit.AppStream->Releases.empty());
    EXPECT_TRUE(hit.AppStream->Keywords.empty());
    EXPECT_TRUE(hit.AppStream->Categories.empty());
    EXPECT_TRUE(hit.AppStream->Translations.empty());
    EXPECT_TRUE(hit.AppStream->HelpURL.empty());
}

// The single address is what an icon size without one falls back to.
TEST(ListingRules, TheSingleIconAddressStaysWhereASizeLacksOne) {
    struct Case {
        const char* name;
        IconMap icons;
        bool kept;
    };
    // One size with an empty address is enough to keep the single one, and so is having no sizes.
    // The first case drops it although neither size repeats that address, so what counts is that
    // each size has an address, not which one.
    const Case cases[] = {
        {"every size has an address", {{64, "http://127.0.0.1/64.png"}, {128, "http://127.0.0.1/128.png"}}, false},
        {"a size without one", {{64, "http://127.0.0.1/64.png"}, {128, ""}}, true},
        {"no sizes", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchResult full = fullHit();
        full.IconURLs = c.icons;
        EXPECT_EQ(listedFrom(full).IconURL.empty(), !c.kept);
    }
}

TEST(ListingRules, ACardWithoutSummaryKeepsTheDescriptionItShows) {
    SearchResult full = fullHit();
    full.Summary.clear();
    // The description comes through whole, including its second paragraph, and is not shortened to
    // what fits a card.
    EXPECT_EQ(listedFrom(full).Description, fullHit().Description);
}

}  // namespace
}  // namespace store::ui
