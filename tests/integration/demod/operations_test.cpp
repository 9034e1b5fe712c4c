// Package operations over the real bus: the reply with the ID, then the
// signals in order, and the change they leave in the daemon's lists.

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Every test here that reads signals calls record() on the object before it starts the operation,
// so the first signals of a fast operation are caught as well.
class OperationsTest : public DemodTest {
protected:
    // Asks the daemon afresh on each call, so the answer reflects the moment of the call. ID and
    // backend must both match, since one application can be offered by several backends.
    bool installed(const BusObject& object, const std::string& id, const std::string& backend) {
        auto list = decoded<std::vector<InstalledPackage>>(object, "ListInstalled");
        return std::ranges::any_of(list, [&](const auto& p) { return p.ID == id && p.Backend == backend; });
    }
    // Keeps the order signalsOf gives. The result is empty when nothing was recorded for the ID,
    // so back() on it needs at least one signal.
    std::vector<std::string> members(const std::string& id) const {
        std::vector<std::string> names;
        for (const auto& signal : signalsOf(id)) names.push_back(signal.member);
        return names;
    }
};

TEST_F(OperationsTest, InstallSendsProgressInOrderThenOneCompletion) {
    startDaemon("system");
    record(SystemStore);
    std::string id = runOperation(SystemStore, "Install", {"org.keyvault.Keyvault", "flatpak"});

    auto sent = signalsOf(id);
    // Three signals mean at least two progress steps before the completion. The check also guards
    // the back() calls below.
    ASSERT_GE(sent.size(), 3u);
    // Starting below zero lets the first report be 0. After that each value must be strictly
    // greater: 0 then 0.5 passes, 0.5 twice fails.
    double last = -1;
    // Leaves out the last signal, which must be the completion: with three signals, i takes 0 and
    // 1. Written as i + 1 so that the unsigned size is never decremented.
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        ASSERT_EQ(sent[i].member, "OperationProgress");
        // Checked before unpacking, because g_variant_get needs a format that fits the variant's
        // type.
        ASSERT_EQ(sent[i].signature, "(sds)");
        double progress = 0;
        const char* status = nullptr;
        // The "&s" strings are borrowed from the variant, so status is valid only while sent holds
        // it. The null skips the operation ID.
        g_variant_get(sent[i].args.get(), "(&sd&s)", nullptr, &progress, &status);
        EXPECT_GT(progress, last);
        // Progress stays below 1.0; only the completion signal says that the work is done.
        EXPECT_LT(progress, 1.0);
        EXPECT_STRNE(status, "");
        last = progress;
    }
    ASSERT_EQ(sent.back().member, "OperationCompleted");
    ASSERT_EQ(sent.back().signature, "(sbs)");
    // GLib writes a gboolean for "b", which is wider than a C++ bool, so the variable must have
    // this type.
    gboolean success = FALSE;
    const char* message = nullptr;
    g_variant_get(sent.back().args.get(), "(&sb&s)", nullptr, &success, &message);
    EXPECT_TRUE(success);
    EXPECT_STREQ(message, "");

    auto list = decoded<std::vector<InstalledPackage>>(SystemStore, "ListInstalled");
    auto entry = std::ranges::find_if(list, [](const auto& p) { return p.ID == "org.keyvault.Keyvault"; });
    ASSERT_NE(entry, list.end());
    EXPECT_EQ(entry->Scope, "system");
    EXPECT_EQ(entry->Version, "2.9.0");
    EXPECT_FALSE(entry->InstalledAt.empty());
    // The change has to show in the search results too, both on the hit as a whole and on the
    // source it was installed from.
    auto hits = decoded<std::vector<SearchResult>>(SystemStore, "Search", {"keyvault"});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].Installed);
    auto source = std::ranges::find_if(hits[0].Sources, [](const auto& s) { return s.Backend == "flatpak"; });
    ASSERT_NE(source, hits[0].Sources.end());
    EXPECT_TRUE(source->Installed);
}

// These calls get an error reply instead of an operation ID, so the test uses call() and waits for
// no signal.
TEST_F(OperationsTest, OperationsThatCannotStartAreRefusedWithAReason) {
    startDaemon("system");
    startDaemon("user");
    struct Case {
        const BusObject& object;
        std::string member;
        std::vector<std::string> args;
        std::string message;
    };
    // Each row depends on the state a fresh daemon starts with: inkwell is installed from apt, for
    // example, and termwright has no update. The flatpakref row has a Title but no Name, so
    // nothing says which app to install.
    const Case cases[] = {
        {SystemStore, "Install", {"inkwell", "apt"}, "Inkwell is already installed"},
        {SystemStore, "Install", {"no-such-app", "apt"}, "no package no-such-app in apt"},
        {SystemStore, "Install", {"sandpiper-sql", "distrobox"}, "distrobox is not a backend of the system daemon"},
        {SystemStore, "Install", {"portside", "rpm-ostree"}, "rpm-ostree is switched off in the settings"},
        {UserStore, "Install", {"tidewater", "apt"}, "apt is not a backend of the user daemon"},
        {SystemStore, "Uninstall", {"org.keyvault.Keyvault", "flatpak"}, "org.keyvault.Keyvault is not installed"},
        {SystemStore, "ApplyUpdate", {"termwright", "apt"}, "no update for termwright"},
        {SystemStore, "InstallFlatpakref", {"[Flatpak Ref]\nTitle=No name\n"}, "invalid flatpakref"},
        {SystemStore, "GetDetails", {"no-such-app", "flatpak"}, "no package no-such-app in flatpak"},
        {SystemStore, "ListAddons", {"no-such-app", "flatpak"}, "no package no-such-app in flatpak"},
        {SystemOS, "SwitchChannel", {"nightly"}, "unknown channel \"nightly\""},
        {SystemOS, "SwitchChannel", {"stable"}, "already following stable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member + " " + (c.args.empty() ? "" : c.args[0]));
        auto reply = call(c.object, c.member, c.args);
        // Fatal because error() is read next. The first call that is wrongly accepted ends the
        // whole table, and the trace above tells which one it was.
        ASSERT_FALSE(reply);
        // Only the start is compared, so a message may go on with more detail after the reason.
        EXPECT_TRUE(reply.error().text().starts_with(c.message)) << reply.error().text();
    }
}

TEST_F(OperationsTest, UninstallRemovesTheAppAndItsAddons) {
    startDaemon("user");
    auto addons =
        decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {"studio.pinegrain.Pinegrain", "flatpak"});
    // Without an installed addon at the start, the none_of check at the end would hold even if
    // uninstalling left addons alone.
    ASSERT_TRUE(std::ranges::any_of(addons, [](const auto& a) { return a.Installed; }));

    record(UserStore);
    runOperation(UserStore, "Uninstall", {"studio.pinegrain.Pinegrain", "flatpak"});

    EXPECT_FALSE(installed(UserStore, "studio.pinegrain.Pinegrain", "flatpak"));
    // The query still answers once the app is gone; what changes is the Installed flag of its
    // addons.
    addons = decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {"studio.pinegrain.Pinegrain", "flatpak"});
    EXPECT_TRUE(std::ranges::none_of(addons, [](const auto& a) { return a.Installed; }));
}

TEST_F(OperationsTest, AddonsInstallWithTheirAppsBackendAndStayOutOfTheInstalledList) {
    startDaemon("user");
    record(UserStore);
    // An addon goes through the same Install call as an app, with its own ID and the backend of
    // the app it extends.
    runOperation(UserStore, "Install", {"net.fernwood.Inkwell.Dictionaries", "flatpak"});

    auto addons = decoded<std::vector<AddonSummary>>(UserStore, "ListAddons", {"net.fernwood.Inkwell", "flatpak"});
    auto dictionaries = std::ranges::find_if(addons, [](const auto& a) { return a.ID.ends_with("Dictionaries"); });
    ASSERT_NE(dictionaries, addons.end());
    EXPECT_TRUE(dictionaries->Installed);
    // ListAddons is the place where an installed addon shows; the list of installed apps must not
    // gain an entry for it.
    EXPECT_FALSE(installed(UserStore, "net.fernwood.Inkwell.Dictionaries", "flatpak"));
}

TEST_F(OperationsTest, UpdatesChangeTheVersionAndAnnounceTheNewCount) {
    startDaemon("system");
    auto before = decoded<std::vector<UpdateInfo>>(SystemStore, "CheckUpdates");
    auto update = std::ranges::find_if(before, [](const auto& u) { return u.PackageID == "inkwell"; });
    // Besides guarding the reads below, this ensures that before has at least one entry, so size()
    // - 1 further down cannot wrap.
    ASSERT_NE(update, before.end());
    EXPECT_EQ(update->CurrentVersion, "2.3.0");
    EXPECT_EQ(update->NewVersion, "2.4.1");
    EXPECT_EQ(update->Scope, "system");

    record(SystemStore);
    std::string id = runOperation(SystemStore, "ApplyUpdate", {"inkwell", "apt"});

    EXPECT_EQ(members(id).back(), "OperationCompleted");
    // UpdatesAvailable carries only a count and no operation ID, so it is looked for among all
    // signals. It may arrive after the completion, hence the wait. The empty() test must come
    // first, as back() needs an element.
    ASSERT_TRUE(waitFor([&] { return !signals().empty() && signals().back().member == "UpdatesAvailable"; }));
    guint32 count = 0;
    g_variant_get(signals().back().args.get(), "(u)", &count);
    auto after = decoded<std::vector<UpdateInfo>>(SystemStore, "CheckUpdates");
    // The announced number is what remains, not what was applied: with three updates before, the
    // signal and the new list must both say two.
    EXPECT_EQ(count, after.size());
    EXPECT_EQ(after.size(), before.size() - 1);
    auto list = decoded<std::vector<InstalledPackage>>(SystemStore, "ListInstalled");
    auto entry = std::ranges::find_if(list, [](const auto& p) { return p.ID == "inkwell"; });
    ASSERT_NE(entry, list.end());
    EXPECT_EQ(entry->Version, "2.4.1");
}

TEST_F(OperationsTest, AllUpdatesInBothScopes) {
    startDaemon("system");
    startDaemon("user");
    for (const BusObject* object : {&SystemStore, &UserStore}) {
        SCOPED_TRACE(object->interface);
        // Something must be pending in each scope, or the empty list after the operation would
        // prove nothing.
        ASSERT_FALSE(decoded<std::vector<UpdateInfo>>(*object, "CheckUpdates").empty());
        record(*object);
        std::string id = runOperation(*object, "ApplyAllUpdates");
        EXPECT_TRUE(decoded<std::vector<UpdateInfo>>(*object, "CheckUpdates").empty());
        // Applying with nothing left to update is an operation that simply succeeds.
        std::string again = runOperation(*object, "ApplyAllUpdates");
        ASSERT_FALSE(signalsOf(again).empty());
        gboolean success = FALSE;
        // Only the flag is read. Both strings are skipped, so no pointer into the signal is kept
        // after this statement.
        g_variant_get(signalsOf(again).back().args.get(), "(&sb&s)", nullptr, &success, nullptr);
        EXPECT_TRUE(success);
    }
}

TEST_F(OperationsTest, AMarkedPackageFailsWithItsMessage) {
    startDaemon("system");
    record(SystemStore);
    // Unlike a refused call, this one is accepted and gets an ID; the failure arrives later in the
    // completion signal.
    std::string id = runOperation(SystemStore, "Install", {"hollowtide-radio", "snap"});

    auto sent = signalsOf(id);
    ASSERT_FALSE(sent.empty());
    // Starts as TRUE so that the check below passes only if the signal really delivered false.
    gboolean success = TRUE;
    const char* message = nullptr;
    g_variant_get(sent.back().args.get(), "(&sb&s)", nullptr, &success, &message);
    EXPECT_FALSE(success);
    EXPECT_STREQ(message, "download interrupted: the mirror sent a damaged archive");
    EXPECT_FALSE(installed(SystemStore, "hollowtide-radio", "snap"));
}

TEST_F(OperationsTest, ASecondOperationOnABusyPackageIsRefused) {
    // Slow enough that the first install is still running.
    startDaemon("system", {"--speed=0.4"});
    // text() returns with the reply that holds the ID, without waiting for the completion as the
    // other tests do through runOperation. The second call therefore meets a running install.
    auto first = text(SystemStore, "Install", {"org.keyvault.Keyvault", "flatpak"});
    ASSERT_TRUE(first) << first.error().text();
    auto second = text(SystemStore, "Install", {"org.keyvault.Keyvault", "flatpak"});
    ASSERT_FALSE(second);
    // The message uses the package's display name, not the ID that was passed in.
    EXPECT_EQ(second.error().text(), "another operation is running for Keyvault");
}

TEST_F(OperationsTest, FlatpakrefInstallsTheAppItNames) {
    startDaemon("user");
    record(UserStore);
    // This ref has no Title, so the name expected below cannot be read from it. The second ref has
    // one, and there the list must show exactly that text.
    runOperation(
        UserStore, "InstallFlatpakref",
        {"[Flatpak Ref]\nName=org.keyvault.Keyvault\nBranch=stable\nUrl=https://flathub.demo.example/repo/\n"});
    runOperation(UserStore, "InstallFlatpakref",
                 {"[Flatpak Ref]\nName=org.example.Unlisted\nTitle=Unlisted Tool\nBranch=stable\n"});

    auto list = decoded<std::vector<InstalledPackage>>(UserStore, "ListInstalled");
    auto known = std::ranges::find_if(list, [](const auto& p) { return p.ID == "org.keyvault.Keyvault"; });
    ASSERT_NE(known, list.end());
    EXPECT_EQ(known->Name, "Keyvault");
    auto unlisted = std::ranges::find_if(list, [](const auto& p) { return p.ID == "org.example.Unlisted"; });
    ASSERT_NE(unlisted, list.end());
    EXPECT_EQ(unlisted->Name, "Unlisted Tool");
    EXPECT_EQ(unlisted->Backend, "flatpak");
    EXPECT_EQ(unlisted->Scope, "user");
}

TEST_F(OperationsTest, TwoBackendsProvidingOneLauncherEntryAreReported) {
    startDaemon("system");
    auto before = decoded<std::vector<EntryDuplicate>>(SystemStore, "ListEntryDuplicates");
    // The whole list is compared, so the daemon must start with exactly this one duplicate.
    // LoserID is needed because the losing backend knows the app under another ID than the
    // launcher entry.
    EXPECT_EQ(before,
              (std::vector<EntryDuplicate>{
                  {.ID = "net.fernwood.Inkwell.desktop", .Winner = "flatpak", .Loser = "apt", .LoserID = "inkwell"}}));

    record(SystemStore);
    runOperation(SystemStore, "Install", {"tidewater", "apt"});
    auto after = decoded<std::vector<EntryDuplicate>>(SystemStore, "ListEntryDuplicates");
    EntryDuplicate tidewater{
        .ID = "org.tidewater.Tidewater.desktop", .Winner = "flatpak", .Loser = "apt", .LoserID = "tidewater"};
    // Searches instead of comparing the list, since the Inkwell duplicate from the start is still
    // in it.
    EXPECT_NE(std::ranges::find(after, tidewater), after.end());

    // Removes the winner of the first pair. The apt package is then the sole provider of that
    // entry, so only the Tidewater duplicate is left.
    runOperation(SystemStore, "Uninstall", {"net.fernwood.Inkwell", "flatpak"});
    after = decoded<std::vector<EntryDuplicate>>(SystemStore, "ListEntryDuplicates");
    EXPECT_EQ(after, std::vector<EntryDuplicate>{tidewater});
}

// The licence flow as the store sees it, through the client library: the
// install is refused with a licence request, and the retry after accepting
// succeeds.
TEST_F(OperationsTest, ALicencedPackageInstallsOnceItsLicenceIsAccepted) {
    startDaemon("user");
    auto client = this->client(UserStore);
    // Guards events, which the client's callbacks fill while the test waits and reads.
    std::mutex mu;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto note = [&](std::string event) {
        std::lock_guard lock(mu);
        events.push_back(std::move(event));
        changed.notify_all();
    };
    // Subscribed before the first install so that no event is missed. The null handlers leave out
    // events the test does not follow, which keeps the exact comparisons below possible.
    ASSERT_TRUE(client->SubscribeOperations(
        nullptr,
        [&](const std::string& id, bool success, const std::string& message) {
            note(std::format("completed {} {} {}", id, success, message));
        },
        nullptr,
        [&](const std::string& id, const Backend& backend, const std::vector<std::string>& packages) {
            // Any number of packages other than one becomes "?", so a wrong count shows up in the
            // comparison.
            note(std::format("licence {} {} {}", id, backend, packages.size() == 1 ? packages[0] : "?"));
        }));
    auto waitForCompletion = [&](const std::string& id) {
        std::unique_lock lock(mu);
        // The predicate is tested before sleeping, so a completion that came before this call
        // counts too. The result is false if none arrives within ten seconds.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::ranges::any_of(events, [&](const auto& e) { return e.starts_with("completed " + id); });
        });
    };
    Context ctx = Context::background().withTimeout(std::chrono::seconds(10));

    auto refused = client->Install(ctx, "quillwave-studio", "nix");
    // The call itself succeeds and returns an ID; the refusal comes through the events.
    ASSERT_TRUE(refused) << refused.error().text();
    ASSERT_TRUE(waitForCompletion(*refused));
    {
        std::lock_guard lock(mu);
        // The order matters: the licence request must come before the failed completion, both
        // under the same ID.
        EXPECT_EQ(events,
                  (std::vector<std::string>{
                      "licence " + *refused + " nix quillwave-studio",
                      "completed " + *refused + " false the licence of quillwave-studio has not been accepted"}));
        // Cleared so that the later comparison holds the retry's events alone.
        events.clear();
    }
    EXPECT_FALSE(installed(UserStore, "quillwave-studio", "nix"));

    ASSERT_TRUE(client->AcceptNixLicense(ctx, {"quillwave-studio"}));
    auto settings = client->GetDaemonSettings(ctx);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Backend.Nix.AcceptLicense, std::vector<std::string>{"quillwave-studio"});

    // Accepting the licence does not resume the refused install, so it is asked for again and runs
    // as a new operation.
    auto retried = client->Install(ctx, "quillwave-studio", "nix");
    ASSERT_TRUE(retried) << retried.error().text();
    ASSERT_TRUE(waitForCompletion(*retried));
    {
        std::lock_guard lock(mu);
        // No licence event may appear this time. The text ends in a space because the message
        // after "true" is empty.
        EXPECT_EQ(events, std::vector<std::string>{"completed " + *retried + " true "});
    }
    EXPECT_TRUE(installed(UserStore, "quillwave-studio", "nix"));
    // The handlers refer to locals of this test, so the client is closed while those still exist.
    client->Close();
}

}  // namespace
}  // namespace store::testing
