// Settings and priority documents, replaced whole by their setters, and the
// repositories of each backend.

#include <algorithm>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Adds nothing to the base class. Each test starts the one daemon it needs, with a new state
// folder, so settings written by one test are not seen by another.
class ConfigTest : public DemodTest {};

TEST_F(ConfigTest, SettingsAreReplacedWholeAndSwitchSourcesOff) {
    startDaemon("system");
    // Sets only a few fields and switches two backends off; the checks below look at the effect of
    // this one document on several methods.
    DaemonSettings settings{.Poller = {.Interval = "168h"},
                            .Backend = {.Nix = {.AllowUnfree = true, .KeepHistoryDays = 3}},
                            .Sources = {.Disabled = {"snap", "apt"}}};
    ASSERT_TRUE(call(SystemStore, "SetDaemonSettings", {EncodeJSON(settings)}));
    // Whatever the old document held and the new one leaves out is gone.
    EXPECT_EQ(decoded<DaemonSettings>(SystemStore, "GetDaemonSettings"), settings);

    auto backends = decoded<std::vector<BackendInfo>>(SystemStore, "ListBackends");
    // Checks both directions: the two named backends are reported as disabled, and the others are
    // not.
    for (const auto& backend : backends) {
        bool off = backend.Backend == "snap" || backend.Backend == "apt";
        EXPECT_EQ(backend.Disabled, off) << backend.Backend;
    }
    // An empty query covers the whole offer, so a source of a disabled backend would show up in
    // one of the hits.
    for (const auto& hit : decoded<std::vector<SearchResult>>(SystemStore, "Search", {""})) {
        for (const auto& source : hit.Sources)
            EXPECT_TRUE(source.Backend != "snap" && source.Backend != "apt") << hit.ID;
    }
    // The call itself is refused with an error, so no operation ID is returned and there is no
    // completion to wait for.
    auto refused = call(SystemStore, "Install", {"reelmark", "snap"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "snap is switched off in the settings");
}

TEST_F(ConfigTest, PriorityIsReplacedWholeAndOrdersTheSources) {
    startDaemon("user");
    // The backend of the only hit, which shows the source that is preferred. If the query finds no
    // app or several, the text is empty and the comparison fails.
    auto first = [&](const std::string& query) {
        auto hits = decoded<std::vector<SearchResult>>(UserStore, "Search", {query});
        return hits.size() == 1 ? hits[0].Backend : "";
    };
    EXPECT_EQ(first("plotweave"), "flatpak");
    EXPECT_FALSE(decoded<EffectivePriority>(UserStore, "GetPriority").HasUserFile);

    // The general order puts nix first, while the entry for one app turns it round. So plotweave
    // moves from flatpak to nix, and starwhisk stays with flatpak.
    Priority priority{.Default = {.Order = {"nix", "flatpak"}},
                      .App = {{"org.starwhisk.Starwhisk", {.Order = {"flatpak", "nix"}}}}};
    ASSERT_TRUE(call(UserStore, "SetPriority", {EncodeJSON(priority)}));
    auto effective = decoded<EffectivePriority>(UserStore, "GetPriority");
    // Compares only the part that was sent, as the base type; the flags added by the daemon are
    // checked separately.
    EXPECT_EQ(static_cast<Priority&>(effective), priority);
    EXPECT_TRUE(effective.HasUserFile);
    EXPECT_FALSE(effective.SystemOverride);
    EXPECT_EQ(first("plotweave"), "nix");
    EXPECT_EQ(first("starwhisk"), "flatpak");
}

TEST_F(ConfigTest, DocumentsThatDoNotReadAreRefused) {
    startDaemon("user");
    // Kept as text, so that the comparison at the end shows that no refused document changed any
    // part of the settings.
    std::string before = answer(UserStore, "GetDaemonSettings");
    // Covers text that is no JSON at all, and well-formed JSON of the wrong shape: a number as the
    // interval, a string in place of a list, and an object where AcceptNixLicense is called.
    const std::pair<std::string, std::string> cases[] = {
        {"SetDaemonSettings", "not json"},
        {"SetDaemonSettings", R"({"poller": {"interval": 6}})"},
        {"SetPriority", R"({"default": {"order": "flatpak"}})"},
        {"AcceptNixLicense", R"({"quillwave-studio": true})"},
    };
    for (const auto& [member, document] : cases) {
        SCOPED_TRACE(member + " " + document);
        auto reply = call(UserStore, member, {document});
        ASSERT_FALSE(reply);
        // Only the start of the message is fixed, so the rest may describe the error in its own
        // words.
        EXPECT_TRUE(reply.error().text().starts_with("invalid ")) << reply.error().text();
    }
    EXPECT_EQ(answer(UserStore, "GetDaemonSettings"), before);
}

TEST_F(ConfigTest, RepositoriesAreAddedOnceAndRemoved) {
    startDaemon("system");
    auto added = call(SystemStore, "AddRepository", {"flatpak", "Fernwood Nightly", "https://nightly.demo.example/"});
    ASSERT_TRUE(added) << added.error().text();
    gboolean ok = FALSE;
    g_variant_get(added->get(), "(b)", &ok);
    EXPECT_TRUE(ok);
    auto repos = decoded<std::vector<Repository>>(SystemStore, "ListRepositories", {"flatpak"});
    // The ID is derived from the name: "Fernwood Nightly" becomes "fernwood-nightly". Removing the
    // repository later needs this ID, not the name.
    Repository nightly{.ID = "fernwood-nightly",
                       .Name = "Fernwood Nightly",
                       .URL = "https://nightly.demo.example/",
                       .Backend = "flatpak",
                       .Scope = "system",
                       .Enabled = true};
    // Equality compares the whole record, so the scope, the address and the enabled flag are
    // checked too.
    EXPECT_NE(std::ranges::find(repos, nightly), repos.end());
    EXPECT_TRUE(std::ranges::all_of(repos, [](const auto& r) { return r.Backend == "flatpak"; }));

    // Folds a reply into one text, "true", "false" or "error: " with the message, so that a plain
    // "no" and a refusal can be told apart in one comparison.
    auto boolean = [&](const std::string& member, std::vector<std::string> args) {
        auto reply = call(SystemStore, member, std::move(args));
        gboolean value = FALSE;
        if (reply) g_variant_get(reply->get(), "(b)", &value);
        return reply ? (value ? "true" : "false") : "error: " + reply.error().text();
    };
    // The same name with another address is still a duplicate, and answers false without an error.
    // Removing works once; the second attempt finds nothing and answers false as well.
    EXPECT_EQ(boolean("AddRepository", {"flatpak", "Fernwood Nightly", "https://elsewhere.demo.example/"}), "false");
    EXPECT_EQ(boolean("RemoveRepository", {"flatpak", "fernwood-nightly"}), "true");
    EXPECT_EQ(boolean("RemoveRepository", {"flatpak", "fernwood-nightly"}), "false");
    // An unknown backend or an empty name is an error, in contrast to the false of a duplicate.
    EXPECT_EQ(boolean("AddRepository", {"pwa", "Web apps", "https://apps.demo.example/"}),
              "error: pwa is not a backend of the system daemon");
    EXPECT_EQ(boolean("AddRepository", {"apt", "", "https://debian.demo.example/"}),
              "error: the repository needs a name");

    // What a backend tool would misread is refused; apt's suite form is an address.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"apt", "Sid", "https://deb.demo.example/debian sid main contrib"}, "true"},
        {{"flatpak", "-v", "https://x.demo.example/"}, "error: the repository name starts with \"-\""},
        {{"flatpak", "Two\nlines", "https://x.demo.example/"},
         "error: the repository name contains a control character"},
        {{"flatpak", "Opt", "--upload-pack=touch"}, "error: the repository address starts with \"-\""},
        {{"flatpak", "Tab", "https://x.demo.example/\t"}, "error: the repository address contains a control character"},
        {{"flatpak", "Path", "/srv/repo"}, "error: the repository address /srv/repo has no https, http, file or oci scheme"},
        {{"flatpak", "Ext", "ext::sh"}, "error: the repository address ext::sh has no https, http, file or oci scheme"},
        {{"flatpak", "Ftp", "ftp://x.demo.example/"},
         "error: the repository address ftp://x.demo.example/ has no https, http, file or oci scheme"},
    };
    // Only the first row is accepted; it has words after its address, separated by spaces. The
    // arguments are passed by value, so the row is still intact when its address is printed on
    // failure.
    for (const auto& [args, expected] : refusals) EXPECT_EQ(boolean("AddRepository", args), expected) << args[2];
}

}  // namespace
}  // namespace store::testing
