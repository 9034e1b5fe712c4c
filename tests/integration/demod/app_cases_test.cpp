// Apps of the demo catalogue (and of a fixture catalogue) that each show one
// case of an app page's actions: add-ons without a name, that fail to install,
// or counted but not listed; an app that fails to install; one backend
// offering an app from two remotes; and screenshots served in every form.

#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Adds two readers to DemodTest. One asks the user daemon which add-ons it has installed, the
// other reads an operation's result from the signals recorded so far. So the user daemon must be
// running for the first, and record() must have been called on the object before the operation for
// the second.
class AppCasesTest : public DemodTest {
protected:
    // Asks the daemon afresh each time, so the answer reflects the operations finished before it.
    // An add-on that is not listed and one that is listed but not installed both give false.
    bool addonInstalled(const std::string& app, const std::string& addon) {
        auto list = decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {app, "flatpak"});
        return std::ranges::any_of(list, [&](const auto& a) { return a.ID == addon && a.Installed; });
    }
    // The completion's success flag and message.
    std::pair<bool, std::string> outcome(const std::string& operation) {
        // Takes the last recorded signal of the operation as its completion, so call this only
        // once runOperation() has waited for that completion.
        auto sent = signalsOf(operation);
        // No case expects the text "no signals", so a missing signal fails the message comparison
        // even where success is expected.
        if (sent.empty()) return {true, "no signals"};
        gboolean success = TRUE;
        const char* message = nullptr;
        // The leading ID is skipped. The message is borrowed from the variant, which sent keeps
        // alive until the returned pair has copied the text.
        g_variant_get(sent.back().args.get(), "(&sb&s)", nullptr, &success, &message);
        return {success != FALSE, message};
    }
};

TEST_F(AppCasesTest, AddOnsComeWithoutANameOrCountedButNotListed) {
    startDaemon("user");
    auto addons =
        decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {"photos.shutterleaf.Shutterleaf", "flatpak"});
    // Stops the test here if the list is shorter, because the lines below index into it.
    ASSERT_EQ(addons.size(), 3u);
    EXPECT_EQ(addons[0].Name, "Film Looks & Grain");
    EXPECT_EQ(addons[1].ID, "photos.shutterleaf.Shutterleaf.Codec.Heif");
    // The nameless add-on keeps its place in the list and is told apart by its ID alone; its Name
    // is empty, not a copy of the ID.
    EXPECT_EQ(addons[1].Name, "");

    auto atlas = decoded<Package>(UserStore, "GetDetails", {"org.atlastiles.AtlasTiles", "flatpak"});
    // The two answers disagree on purpose: GetDetails counts two add-ons while ListAddons returns
    // an empty list for the same app.
    EXPECT_EQ(atlas.AddonCount, 2);
    EXPECT_TRUE(decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {"org.atlastiles.AtlasTiles", "flatpak"})
                    .empty());
}

TEST_F(AppCasesTest, MarkedInstallsFailWithTheirMessageAndOthersOfTheAppWork) {
    // The cases are spread over both daemons, and both are recorded before the first install,
    // since a signal sent before its subscription would be missed.
    startDaemon("system");
    startDaemon("user");
    record(SystemStore);
    record(UserStore);
    struct Case {
        const BusObject& object;
        const char* id;
        const char* backend;
        bool success;
        const char* message;
    };
    // The failing add-on comes before the working one of the same app, so the last row also shows
    // that a failed install does not block a later one.
    const Case cases[] = {
        {SystemStore, "brinewatch", "snap", false, "snap \"brinewatch\" has no revision for this architecture"},
        {UserStore, "photos.shutterleaf.Shutterleaf.Sync.Cloud", "flatpak", false,
         "the add-on server refused the download (403 Forbidden)"},
        {UserStore, "photos.shutterleaf.Shutterleaf.Presets.Film", "flatpak", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Even an install that is going to fail answers the call with an operation ID. The failure
        // comes later, in the completion signal, which is why runOperation() has to wait before
        // outcome() reads.
        auto [success, message] = outcome(runOperation(c.object, "Install", {c.id, c.backend}));
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(message, c.message);
    }
    // The daemons' lists must agree with the signals: whatever reported a failure is not
    // installed, and the add-on that reported success is.
    EXPECT_FALSE(addonInstalled("photos.shutterleaf.Shutterleaf", "photos.shutterleaf.Shutterleaf.Sync.Cloud"));
    EXPECT_TRUE(addonInstalled("photos.shutterleaf.Shutterleaf", "photos.shutterleaf.Shutterleaf.Presets.Film"));
    auto installed = decoded<std::vector<InstalledPackage>>(SystemStore, "ListInstalled");
    EXPECT_TRUE(std::ranges::none_of(installed, [](const auto& p) { return p.ID == "brinewatch"; }));
}

TEST_F(AppCasesTest, OneBackendOffersAnAppFromTwoRemotes) {
    startDaemon("user");
    auto hits = decoded<std::vector<SearchResult>>(UserStore, "Search", {"tectonica"});
    // Both remotes are merged into one hit with two sources, instead of one hit for each remote.
    ASSERT_EQ(hits.size(), 1u);
    std::vector<std::pair<std::string, std::string>> sources;
    // Reduces each source to its ref and remote. Comparing vectors also fixes the order: flathub
    // first, then the beta remote, whose ref carries the suffix "//beta".
    for (const auto& source : hits[0].Sources) sources.emplace_back(source.Ref, source.Source);
    EXPECT_EQ(sources, (std::vector<std::pair<std::string, std::string>>{
                           {"earth.tectonica.Tectonica", "flathub"},
                           {"earth.tectonica.Tectonica//beta", "tectonica-beta"}}));
}

TEST_F(AppCasesTest, ScreenshotsAreServedInEveryForm) {
    // Starts the daemon on the fixture catalogue, whose screenshots are matched by position with
    // the cases below.
    startDaemon("user",
                {std::string("--catalogue=") + STORE_SOURCE_ROOT + "/tests/fixtures/screenshots/catalogue.json"});
    auto app = decoded<Package>(UserStore, "GetDetails", {"org.fixture.Lanternslide", "flatpak"});
    ASSERT_TRUE(app.AppStream);
    const auto& shots = app.AppStream->Screenshots;
    // Keeps the loop below within cases, which has four rows, and makes the later use of shots[2]
    // valid.
    ASSERT_EQ(shots.size(), 4u);

    // No proxy for the loopback interface (see the catalogue's picture test).
    auto session = GObjectPtr<SoupSession>::adopt(soup_session_new_with_options("proxy-resolver", nullptr, nullptr));
    // Fetches synchronously and drops the body. If no response arrives, the status stays 0, which
    // equals neither of the expected statuses.
    auto status = [&](const std::string& url) {
        auto message = GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", url.c_str()));
        GBytes* body = soup_session_send_and_read(session.get(), message.get(), nullptr, nullptr);
        if (body != nullptr) g_bytes_unref(body);
        return soup_message_get_status(message.get());
    };
    struct Case {
        const char* caption;
        bool full;
        bool thumbnail;
        guint status;
    };
    // The rows follow the order of the fixture's screenshots. The last one has both addresses
    // filled in, yet each must answer 404, unlike a form that is absent and has an empty address.
    const Case cases[] = {
        {"Only the full-size picture", true, false, SOUP_STATUS_OK},
        {"Only the thumbnail", false, true, SOUP_STATUS_OK},
        {"A slow server", true, true, SOUP_STATUS_OK},
        {"Nothing at either address", true, true, SOUP_STATUS_NOT_FOUND},
    };
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(shots[i].Caption, c.caption);
        EXPECT_EQ(!shots[i].URL.empty(), c.full);
        EXPECT_EQ(!shots[i].Thumbnail.empty(), c.thumbnail);
        for (const auto& url : {shots[i].URL, shots[i].Thumbnail}) {
            // An empty address means that this form is not offered, so there is nothing to fetch.
            if (!url.empty()) {
                EXPECT_EQ(status(url), c.status) << url;
            }
        }
    }

    // The slow picture is held back, and meanwhile other pictures are served.
    auto fetchAsync = [&](const std::string& url, bool& done) {
        // The message is handed back so that its status can be read once the request has ended.
        // The flag is set on failure too, so it only says that the request is over, and it must
        // outlive the request.
        auto message = GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", url.c_str()));
        soup_session_send_and_read_async(
            session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer flag) {
                GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
                if (body != nullptr) g_bytes_unref(body);
                *static_cast<bool*>(flag) = true;
            },
            &done);
        return message;
    };
    // Taken before the slow request is sent, so the time measured at the end covers its whole
    // delay.
    auto started = std::chrono::steady_clock::now();
    bool slowDone = false, quickDone = false;
    // The slow picture is asked for first. If the server handled one request at a time, the quick
    // one would have to wait behind it and slowDone would already be true at the check below.
    auto slow = fetchAsync(shots[2].URL, slowDone);
    auto quick = fetchAsync(shots[0].URL, quickDone);
    ASSERT_TRUE(waitFor([&] { return quickDone; }));
    EXPECT_FALSE(slowDone);
    EXPECT_EQ(soup_message_get_status(quick.get()), SOUP_STATUS_OK);
    ASSERT_TRUE(waitFor([&] { return slowDone; }));
    EXPECT_EQ(soup_message_get_status(slow.get()), SOUP_STATUS_OK);
    // Together with the limit in waitFor(), this bounds the delay: at least 3 seconds from the
    // start, but finished before the wait gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace store::testing
