// Fault injection: the command-line options that make the daemon misbehave on
// purpose, seen through plain GDBus and through the client library.

#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "demod_test.hpp"

namespace store::testing {
namespace {

class FaultsTest : public DemodTest {
protected:
    Context ctx = Context::background().withTimeout(std::chrono::seconds(10));
};

TEST_F(FaultsTest, ANamedMethodFailsWithTheGivenMessage) {
    startDaemon("system", {"--fail=Search:the index is being rebuilt", "--fail=Upgrade:no space left: 2 GB needed"});
    auto store = client(SystemStore);
    auto found = store->Search(ctx, "ink");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text(), "search: the index is being rebuilt");
    auto upgrade = osClient()->Upgrade(ctx);
    ASSERT_FALSE(upgrade);
    EXPECT_EQ(upgrade.error().text(), "os upgrade: no space left: 2 GB needed");
    // Other methods are untouched.
    EXPECT_TRUE(store->SearchByCategory(ctx, "Game"));
}

TEST_F(FaultsTest, ADelayedMethodAnswersLate) {
    startDaemon("user", {"--delay=ListInstalled:400"});
    auto store = client(UserStore);
    auto impatient = store->ListInstalled(Context::background().withTimeout(std::chrono::milliseconds(100)));
    ASSERT_FALSE(impatient);
    EXPECT_TRUE(impatient.error().is(Context::DeadlineExceeded)) << impatient.error().text();

    auto started = std::chrono::steady_clock::now();
    auto patient = store->ListInstalled(ctx);
    ASSERT_TRUE(patient) << patient.error().text();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    EXPECT_FALSE(patient->empty());
}

TEST_F(FaultsTest, MalformedJSONAndWrongReplyTypesFailInTheClient) {
    startDaemon("system", {"--malformed=ListInstalled", "--malformed=Status", "--wrong-reply=Clean",
                           "--wrong-reply=CheckUpdates", "--wrong-reply=AddRepository"});
    auto store = client(SystemStore);
    auto installed = store->ListInstalled(ctx);
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().text().starts_with("list installed unmarshal: ")) << installed.error().text();
    auto status = osClient()->Status(ctx);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().text().starts_with("os Status unmarshal: ")) << status.error().text();

    auto updates = store->CheckUpdates(ctx);
    ASSERT_FALSE(updates);
    EXPECT_TRUE(updates.error().text().starts_with("check updates: ")) << updates.error().text();
    auto added = store->AddRepository(ctx, "flatpak", "Nightly", "https://nightly.demo.example/");
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().text().starts_with("add repository: ")) << added.error().text();
    EXPECT_FALSE(store->Clean(ctx));
    // The wrong replies break the interface: plain GDBus refuses them too.
    EXPECT_FALSE(call(SystemStore, "Clean"));
}

TEST_F(FaultsTest, BadFaultOptionsStopTheDaemonBeforeItStarts) {
    const std::vector<std::string> cases[] = {
        {"--fail=NoSuchMethod:message"}, {"--fail=Search"},        {"--delay=Search:soon"},
        {"--malformed=Clean"},           {"--wrong-reply=Status"},  // a method of the system daemon's OS object only
        {"--fail-operation=Upgrade:no"},  // the same: the user daemon has no image
        {"--fail-operation=Install:no"},  {"--fail-operation=Upgrade"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        auto daemon = DemodProcess::start(
            {.role = "user", .stateDir = stateDir("user"), .logFile = stateDir("user") + ".log", .extraArgs = args});
        EXPECT_FALSE(daemon);
    }
}

// Signals for operations nobody started, and signals whose arguments have the
// wrong types or are too few, come before each operation's own; the client
// library reads what it can and the operation's own signals still arrive.
TEST_F(FaultsTest, StrayAndMistypedSignalsPrecedeTheOperationsOwn) {
    startDaemon("system", {"--stray-signals", "--mistyped-signals"});
    auto store = client(SystemStore);
    std::mutex mu;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto note = [&](std::string event) {
        std::lock_guard lock(mu);
        events.push_back(std::move(event));
        changed.notify_all();
    };
    ASSERT_TRUE(store->SubscribeOperations(
        [&](const std::string& id, double progress, const std::string& status) {
            note(std::format("progress {} {} {}", id, progress, status));
        },
        [&](const std::string& id, bool success, const std::string&) {
            note(std::format("completed {} {}", id, success));
        },
        [&](std::uint32_t count) { note(std::format("updates {}", count)); },
        [&](const std::string& id, const Backend& backend, const std::vector<std::string>& packages) {
            note(std::format("licence {} {} {}", id, backend, packages.size()));
        }));

    auto id = store->Install(ctx, "org.keyvault.Keyvault", "flatpak");
    ASSERT_TRUE(id) << id.error().text();
    std::unique_lock lock(mu);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::ranges::find(events, "completed " + *id + " true") != events.end();
    }));
    ASSERT_GE(events.size(), 5u);
    // The stray operation: its ID is not the one the install returned.
    EXPECT_TRUE(events[0].starts_with("progress ")) << events[0];
    EXPECT_FALSE(events[0].starts_with("progress " + *id));
    EXPECT_TRUE(events[1].starts_with("completed ")) << events[1];
    EXPECT_FALSE(events[1].starts_with("completed " + *id));
    // The mistyped ones: an integer progress reads as 0, a text count as 0, a
    // list that is not JSON text as no packages; the completion with too few
    // arguments is dropped.
    EXPECT_EQ(events[2], "progress " + *id + " 0 progress as an integer");
    EXPECT_EQ(events[3], "updates 0");
    EXPECT_EQ(events[4], "licence " + *id + " nix 0");
    EXPECT_EQ(std::ranges::count_if(events, [&](const auto& e) { return e.starts_with("completed " + *id); }), 1);
    lock.unlock();
    store->Close();
}

}  // namespace
}  // namespace store::testing
