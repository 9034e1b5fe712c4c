// Operation signals: delivery in order on each client's own thread, lenient
// decoding, the subscription's life, and signals that must not be delivered.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <format>
#include <future>
#include <mutex>
#include <thread>

#include "daemons.hpp"
#include "storeapi/client.hpp"
#include "storeapi/os_client.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;

// The line Recorder writes for the signal of emitFence. untilFence looks for it by exact
// comparison, trailing space included, so this text, the signal's arguments and the format of the
// completed handler must change together.
const std::string Fence = "completed fence true ";

// Writes each handler call down as one line, and notices handlers that overlap.
class Recorder {
public:
    // With watchOwner, the service name's changes of owner too.
    Status subscribe(Client& client, bool watchOwner = false) {
        // Left empty unless asked for, because owner lines would land among the signals.
        // FromARestartedDaemonAreDelivered, for one, expects exactly "updates 2" before each
        // fence.
        NameOwnerHandler ownerChanged;
        if (watchOwner) ownerChanged = [this](bool hasOwner) { add(std::format("owner {}", hasOwner)); };
        return client.SubscribeOperations(
            [this](const std::string& id, double progress, const std::string& status) {
                // A double prints in its shortest form: 0.5 stays "0.5", while 1.0 becomes "1" and
                // 0.0 becomes "0". The expected lines rely on this.
                add(std::format("progress {} {} {}", id, progress, status));
            },
            [this](const std::string& id, bool success, const std::string& message) {
                add(std::format("completed {} {} {}", id, success, message));
            },
            [this](std::uint32_t count) { add(std::format("updates {}", count)); },
            [this](const std::string& id, const Backend& backend, const std::vector<std::string>& packages) {
                // The comma goes before every name but the first, so steam and vscode give
                // "steam,vscode" and an empty list gives "[]".
                std::string names;
                for (const auto& name : packages) names += (names.empty() ? "" : ",") + name;
                add(std::format("license {} {} [{}]", id, backend, names));
            },
            std::move(ownerChanged));
    }

    void add(std::string event) {
        // Counted before the lock is taken: under mu_ the handlers would wait for each other and
        // an overlap could not show. The flag is never cleared, so one overlap at any time is
        // enough.
        if (++running_ > 1) overlapped_ = true;
        std::this_thread::sleep_for(1ms);  // gives an overlapping handler time to show
        --running_;
        std::lock_guard lock(mu_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    // The events before the next fence, which is consumed.
    std::vector<std::string> untilFence() {
        std::unique_lock lock(mu_);
        auto fence = events_.end();
        // The predicate runs under the lock and searches afresh on each wake-up, since a push_back
        // may have moved the events. The iterator it leaves behind stays valid below because the
        // lock is still held.
        changed_.wait_for(lock, 10s, [&] {
            fence = std::find(events_.begin(), events_.end(), Fence);
            return fence != events_.end();
        });
        // On a timeout the test fails but goes on. The events are handed over for the comparison
        // to show, and the list is emptied so that the next wait starts clean.
        if (fence == events_.end()) {
            ADD_FAILURE() << "no fence";
            return std::exchange(events_, {});
        }
        std::vector<std::string> before(events_.begin(), fence);
        // Events that came after the fence stay for the next call, which lets one recorder serve
        // several rounds.
        events_.erase(events_.begin(), fence + 1);
        return before;
    }

    // The events once there are at least count of them, or after 10 s.
    std::vector<std::string> atLeast(std::size_t count) {
        std::unique_lock lock(mu_);
        // The outcome of the wait is ignored on purpose: after a timeout the caller's comparison
        // shows what did arrive. Nothing is consumed here, so the list spans everything since the
        // last fence taken.
        changed_.wait_for(lock, 10s, [&] { return events_.size() >= count; });
        return events_;
    }

    // A snapshot without waiting. It says that nothing was delivered only once something else,
    // such as another recorder's fence, shows that the signals have gone through.
    std::vector<std::string> events() {
        std::lock_guard lock(mu_);
        return events_;
    }

    bool overlapped() const { return overlapped_; }

private:
    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    // Atomic, like overlapped_, because add changes both outside mu_, which guards events_ alone.
    std::atomic<int> running_ = 0;
    std::atomic<bool> overlapped_ = false;
};

// Takes the arguments as a tuple in GVariant text form. A bare whole number there is an int32, so
// a uint32 needs "@u", and a tuple of one needs its trailing comma, as in "(@u 4,)". Text that
// does not parse aborts the program.
void emit(const std::string& member, const char* args, const std::string& path = SystemPath,
          const std::string& interfaceName = SystemName) {
    daemons().system.emit(path, interfaceName, member, g_variant_new_parsed(args));
}

void emitFence(const std::string& path = SystemPath, const std::string& interfaceName = SystemName) {
    // The fence is an ordinary completion signal, so it travels behind the signals sent before it
    // on the same object. A client of another object or interface does not see it and needs a
    // fence of its own.
    emit("OperationCompleted", "('fence', true, '')", path, interfaceName);
}

std::shared_ptr<Client> newSystemClient() {
    auto client = NewSystemClient();
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
    // function that has a result. A failed creation is recorded and gives a null pointer.
    EXPECT_TRUE(client) << client.error().text();
    return client.value_or(nullptr);
}

TEST(Signals, ReachTheHandlersInOrderOneAtATime) {
    auto client = newSystemClient();
    Recorder recorder;
    ASSERT_TRUE(recorder.subscribe(*client));

    std::vector<std::string> want;
    for (int i = 1; i <= 10; ++i) {
        // The text always has one decimal: for i = 10 it is "1.0", which parses as a double, where
        // "1" would be an int32 and be read as progress 0. The expected line still says "progress
        // op-1 1 step 10".
        emit("OperationProgress", std::format("('op-1', {:.1f}, 'step {}')", i / 10.0, i).c_str());
        want.push_back(std::format("progress op-1 {} step {}", i / 10.0, i));
    }
    // The packages travel as one string holding a JSON array, not as a D-Bus array. The client
    // decodes it before calling the handler.
    emit("LicenseRequired", R"(('op-2', 'nix', '["steam", "vscode"]'))");
    emit("UpdatesAvailable", "(@u 4,)");
    emit("OperationCompleted", "('op-1', true, '')");
    emit("OperationCompleted", "('op-2', false, 'licence refused')");
    emitFence();
    want.insert(want.end(), {"license op-2 nix [steam,vscode]", "updates 4", "completed op-1 true ",
                             "completed op-2 false licence refused"});

    EXPECT_EQ(recorder.untilFence(), want);
    EXPECT_FALSE(recorder.overlapped());
}

TEST(Signals, AreReadLeniently) {
    auto client = newSystemClient();
    Recorder recorder;
    ASSERT_TRUE(recorder.subscribe(*client));

    // The rules behind the table: a value of the wrong type is read as empty, false or 0, extra
    // arguments are ignored, and a signal with too few arguments is dropped whole. So "(3,)", an
    // int32, and "(@t 3,)", a uint64, both give "updates 0", while "()" gives nothing. A package
    // list with one bad element, such as ["steam", 5], becomes empty instead of keeping steam.
    const struct {
        const char* member;
        const char* args;  // GVariant text form
        std::vector<std::string> events;
    } cases[] = {
        {"OperationProgress", "('op', 0.5, 'Fetching')", {"progress op 0.5 Fetching"}},
        {"OperationProgress", "('op', 1, 'Fetching')", {"progress op 0 Fetching"}},
        {"OperationProgress", "(objectpath '/op', 0.5, 7)", {"progress  0.5 "}},
        {"OperationProgress", "('op', 0.5, 'Fetching', 'more')", {"progress op 0.5 Fetching"}},
        {"OperationProgress", "('op', 0.5)", {}},
        {"OperationCompleted", "('op', 'yes', 'done')", {"completed op false done"}},
        {"OperationCompleted", "('op', true)", {}},
        {"UpdatesAvailable", "(@u 3,)", {"updates 3"}},
        {"UpdatesAvailable", "(3,)", {"updates 0"}},
        {"UpdatesAvailable", "(@t 3,)", {"updates 0"}},
        {"UpdatesAvailable", "()", {}},
        {"LicenseRequired", "('op', 'nix', '[]')", {"license op nix []"}},
        {"LicenseRequired", "('op', 'nix', 'steam')", {"license op nix []"}},
        {"LicenseRequired", R"(('op', 'nix', '["steam", 5]'))", {"license op nix []"}},
        {"LicenseRequired", R"(('op', 'nix', '{"steam": true}'))", {"license op nix []"}},
        {"LicenseRequired", "('op', 'nix', 'null')", {"license op nix []"}},
        {"LicenseRequired", "('op', @u 1, 5)", {"license op  []"}},
        {"LicenseRequired", "('op', 'nix')", {}},
        {"OperationCancelled", "('op',)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::format("{}{}", c.member, c.args));
        emit(c.member, c.args);
        // The fence ends each case, so one that expects no event passes as soon as the fence
        // arrives and need not wait for a timeout.
        emitFence();
        EXPECT_EQ(recorder.untilFence(), c.events);
    }
}

TEST(Signals, WithoutAHandlerAreDropped) {
    auto client = newSystemClient();
    auto witness = newSystemClient();
    Recorder witnessed;
    ASSERT_TRUE(witnessed.subscribe(*witness));
    // Filled on the client's dispatch thread without a lock. It may be read only after Close has
    // returned, when no handler runs any more.
    std::vector<std::string> completed;
    ASSERT_TRUE(client->SubscribeOperations(
        {}, [&](const std::string& id, bool, const std::string&) { completed.push_back(id); }, {}, {}));
    emit("OperationProgress", "('op', 0.5, 'Fetching')");
    emit("UpdatesAvailable", "(@u 3,)");
    emit("LicenseRequired", "('op', 'nix', '[]')");
    emit("OperationCompleted", "('op', true, '')");
    emitFence();
    // The witness shares the connection: once it has the fence, the client's queue has every signal.
    EXPECT_EQ(witnessed.untilFence().size(), 4u);
    ASSERT_TRUE(client->Close());  // hands out what is queued first
    // The fence is listed too, because it is itself a completion signal and this client has a
    // handler for those.
    EXPECT_EQ(completed, (std::vector<std::string>{"op", "fence"}));
}

TEST(Signals, ComeFromTheirOwnObjectOnly) {
    // The system and OS image clients share one system-bus connection.
    auto system = newSystemClient();
    auto os = NewSystemOSClient();
    ASSERT_TRUE(os);
    Recorder systemEvents, osEvents;
    ASSERT_TRUE(systemEvents.subscribe(*system));
    ASSERT_TRUE(osEvents.subscribe(**os));

    // The signals of the two objects alternate, so one that reached the wrong client would stand
    // before that client's fence and break the comparison.
    emit("OperationProgress", "('os-op', 0.5, 'Staging')", SystemOSPath, SystemOSInterface);
    emit("OperationProgress", "('store-op', 0.25, 'Fetching')");
    emit("OperationCompleted", "('os-op', true, '')", SystemOSPath, SystemOSInterface);
    emit("OperationCompleted", "('store-op', false, 'no space')");
    emitFence();
    // Each recorder sees only its own object's signals, so each needs a fence sent from that
    // object.
    emitFence(SystemOSPath, SystemOSInterface);

    EXPECT_EQ(systemEvents.untilFence(),
              (std::vector<std::string>{"progress store-op 0.25 Fetching", "completed store-op false no space"}));
    EXPECT_EQ(osEvents.untilFence(),
              (std::vector<std::string>{"progress os-op 0.5 Staging", "completed os-op true "}));
}

TEST(Signals, FromPeersOtherThanTheDaemonAreIgnored) {
    auto client = newSystemClient();
    Recorder recorder;
    ASSERT_TRUE(recorder.subscribe(*client));
    // GIO keeps one shared connection per bus in a process, so this is the connection the clients
    // use, and its unique name addresses them directly.
    auto shared = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
    // A private connection with a unique name of its own. It does not own the daemon's name,
    // though its signals carry the right path, interface and member.
    auto spoofer = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        daemons().systemAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    ASSERT_TRUE(shared && spoofer);

    // Both ways of sending matter: a broadcast has to pass the match rules on the bus, but a
    // signal sent to one peer is delivered whatever rules that peer has set. The client must
    // therefore check the sender itself.
    for (const char* destination : {static_cast<const char*>(nullptr), g_dbus_connection_get_unique_name(shared.get())}) {
        SCOPED_TRACE(destination != nullptr ? "sent to the client alone" : "broadcast");
        g_dbus_connection_emit_signal(spoofer.get(), destination, SystemPath.c_str(), SystemName.c_str(),
                                      "OperationCompleted", g_variant_new("(sbs)", "op", TRUE, "spoofed"), nullptr);
        // A round trip through the bus: the spoofed signal is routed before the fence.
        GVariant* id = g_dbus_connection_call_sync(spoofer.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        ASSERT_NE(id, nullptr);
        g_variant_unref(id);
        // This one comes from the real daemon. It proves that the subscription still works, so the
        // empty list below means the signal was ignored and not that delivery had stopped.
        emitFence();
        EXPECT_EQ(recorder.untilFence(), std::vector<std::string>{});
    }
    g_dbus_connection_close_sync(spoofer.get(), nullptr, nullptr);
}

TEST(Signals, FromARestartedDaemonAreDelivered) {
    const std::string name = "io.marrowdale.Store.Restarting";
    // Nobody owns the name yet. Creating the client and subscribing must both work before the
    // daemon has ever run.
    auto client = newClient(name, UserPath, UserName, BusKind::Session);
    ASSERT_TRUE(client);
    Recorder recorder;
    ASSERT_TRUE(recorder.subscribe(**client));

    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        // The service lives for one pass of the loop and leaves the bus at its end. The second
        // pass therefore signals from a new connection with another unique name, and the client
        // has to follow the name to its new owner.
        auto daemon = ScriptedService::start(daemons().sessionAddress, name, {{UserPath, UserName}});
        ASSERT_TRUE(daemon) << daemon.error().text();
        (*daemon)->emit(UserPath, UserName, "UpdatesAvailable", g_variant_new("(u)", 2u));
        (*daemon)->emit(UserPath, UserName, "OperationCompleted", g_variant_new("(sbs)", "fence", TRUE, ""));
        EXPECT_EQ(recorder.untilFence(), std::vector<std::string>{"updates 2"});
    }
}

// A daemon that goes is told after the last signal it sent, so that the
// subscriber never takes an operation for lost that in fact ended.
TEST(Signals, TheNameChangingOwnerComesInOrderWithTheSignals) {
    const std::string name = "io.marrowdale.Store.Vanishing";
    auto client = newClient(name, UserPath, UserName, BusKind::Session);
    ASSERT_TRUE(client);
    Recorder recorder;
    // The only test that watches the owner, so owner lines appear between the signals here.
    ASSERT_TRUE(recorder.subscribe(**client, true));

    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        auto daemon = ScriptedService::start(daemons().sessionAddress, name, {{UserPath, UserName}});
        ASSERT_TRUE(daemon) << daemon.error().text();
        (*daemon)->emit(UserPath, UserName, "OperationCompleted", g_variant_new("(sbs)", "op", TRUE, ""));
        // With the arrow this is the reset of the unique_ptr inside the result, which destroys the
        // service. ScriptedService::reset, which only forgets answers and calls, would need
        // (*daemon)->reset().
        daemon->reset();  // leaves the bus
    }
    const std::vector<std::string> once = {"owner true", "completed op true ", "owner false"};
    std::vector<std::string> want = once;
    want.insert(want.end(), once.begin(), once.end());
    // A fence cannot end this wait: the last expected event is "owner false", and by then no
    // daemon is left to send one. The six lines of both runs are awaited together, as atLeast
    // removes nothing.
    EXPECT_EQ(recorder.atLeast(want.size()), want);
}

TEST(Signals, AHandlerMayCallItsDaemonWhileSignalsPileUp) {
    auto client = newSystemClient();
    daemons().system.answer(SystemPath, "ApplyAllUpdates", Answer::text("op-all"));
    std::vector<std::string> replies;
    std::promise<void> done;
    ASSERT_TRUE(client->SubscribeOperations(
        {}, {},
        [&](std::uint32_t count) {
            // A blocking call made from the handler itself, so the reply must be able to arrive
            // while the client's dispatch thread is busy here. The 5 s limit turns a deadlock into
            // an error text in replies.
            auto reply = client->ApplyAllUpdates(Context::background().withTimeout(5s));
            replies.push_back(reply ? *reply : reply.error().text());
            // Relies on delivery in order: 40 is the last count sent, so all replies are stored by
            // then. It comes once, and a second set_value would throw.
            if (count == 40) done.set_value();
        },
        {}));
    // All 40 are sent without waiting for a handler, so they queue up while the first handlers are
    // still waiting for their replies.
    for (unsigned i = 1; i <= 40; ++i) emit("UpdatesAvailable", std::format("(@u {},)", i).c_str());
    ASSERT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
    EXPECT_EQ(replies, std::vector<std::string>(40, "op-all"));
}

TEST(Subscription, IsMadeOncePerClient) {
    auto client = newSystemClient();
    Recorder first, second;
    ASSERT_TRUE(first.subscribe(*client));
    // The refused attempt must leave the first subscription working and must not register any
    // handler of the second, which the signal below checks.
    Status again = second.subscribe(*client);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "already subscribed");

    emit("UpdatesAvailable", "(@u 1,)");
    emitFence();
    EXPECT_EQ(first.untilFence(), std::vector<std::string>{"updates 1"});
    EXPECT_EQ(second.events(), std::vector<std::string>{});

    ASSERT_TRUE(client->Close());
    // Close does not make room for a new subscription: the client stays subscribed for the rest of
    // its life as far as this check goes.
    again = second.subscribe(*client);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "already subscribed");
}

TEST(Subscription, ThatTheBusRefusesIsReported) {
    // Creating the client does not check the interface name. The error shows only when the
    // subscription asks the bus for a match rule with it.
    auto client = newClient(SystemName, SystemPath, "not an interface name", BusKind::System);
    ASSERT_TRUE(client);
    Recorder recorder;
    Status status = recorder.subscribe(**client);
    ASSERT_FALSE(status);
    // Only the prefix is compared; the reason after it is left open.
    EXPECT_TRUE(status.error().text().starts_with("add signal match: ")) << status.error().text();
}

TEST(Subscription, CloseStopsTheSignalsButNotTheCalls) {
    auto closed = newSystemClient();
    auto open = newSystemClient();
    Recorder closedEvents, openEvents;
    ASSERT_TRUE(closedEvents.subscribe(*closed));
    ASSERT_TRUE(openEvents.subscribe(*open));

    EXPECT_TRUE(closed->Close());
    // Closing again is allowed and succeeds as well.
    EXPECT_TRUE(closed->Close());
    emit("UpdatesAvailable", "(@u 1,)");
    emitFence();
    // The open client's fence shows that the signal has been handed out, so the empty list of the
    // closed one is not just early.
    EXPECT_EQ(openEvents.untilFence(), std::vector<std::string>{"updates 1"});
    EXPECT_EQ(closedEvents.events(), std::vector<std::string>{});

    daemons().system.answer(SystemPath, "ApplyAllUpdates", Answer::text("op-after-close"));
    EXPECT_EQ(closed->ApplyAllUpdates(Context::background()).value_or(""), "op-after-close");
}

TEST(Subscription, CloseHandsOutTheQueuedSignalsFirst) {
    auto client = newSystemClient();
    auto witness = newSystemClient();
    std::promise<void> release;
    // Shared, because the handler waits on it once per signal. The first call blocks until the
    // release; later calls find it ready and return at once.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> handled;
    ASSERT_TRUE(client->SubscribeOperations(
        [&](const std::string& id, double, const std::string&) {
            released.wait_for(10s);  // bounded, so a failing test cannot hang in Close
            handled.push_back(id);
        },
        {}, {}, {}));
    Recorder witnessed;
    ASSERT_TRUE(witnessed.subscribe(*witness));

    for (const char* id : {"a", "b", "c", "d", "e"}) {
        emit("OperationProgress", std::format("('{}', 0.5, '')", id).c_str());
    }
    emitFence();
    // With five events before the fence at the witness, all five are in the blocked client's queue
    // too, and Close must hand out every one.
    EXPECT_EQ(witnessed.untilFence().size(), 5u);

    // Close blocks until the handlers are done, so it runs on a thread of its own while this one
    // keeps the release in hand.
    auto closing = std::async(std::launch::async, [&] { return client->Close(); });
    // The first handler is still held, so a Close that returned within these 100 ms would have
    // left queued signals behind.
    EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout) << "Close waits for the handlers";
    release.set_value();
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    EXPECT_EQ(handled, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(Subscription, AHandlerMayCloseItsOwnClient) {
    auto client = newSystemClient();
    std::vector<std::string> handled;
    std::promise<void> closedByHandler;
    ASSERT_TRUE(client->SubscribeOperations(
        {},
        [&](const std::string& id, bool, const std::string&) {
            handled.push_back(id);
            if (id == "last") {
                // Runs on the dispatch thread, where waiting for the handlers to finish would mean
                // waiting for itself. Close must notice this and return.
                EXPECT_TRUE(client->Close());
                closedByHandler.set_value();
            }
        },
        {}, {}));
    emit("OperationCompleted", "('last', true, '')");
    ASSERT_EQ(closedByHandler.get_future().wait_for(10s), std::future_status::ready);
    // Sent only after the handler's Close has returned, so "after" must not appear in handled.
    emit("OperationCompleted", "('after', true, '')");
    client.reset();  // waits for the dispatch thread
    EXPECT_EQ(handled, std::vector<std::string>{"last"});
}

TEST(Subscription, EndsWithTheClientAfterItsQueuedSignals) {
    auto client = newSystemClient();
    auto witness = newSystemClient();
    Recorder recorder, witnessed;
    std::promise<void> started;
    std::atomic<bool> first = true;
    ASSERT_TRUE(client->SubscribeOperations(
        [&](const std::string& id, double progress, const std::string& status) {
            // exchange gives true to the first call alone; setting the promise a second time would
            // throw.
            if (first.exchange(false)) started.set_value();
            // Slow enough that later signals are still queued when the client is destroyed: three
            // handlers take at least 90 ms, while the test goes on once the first has started.
            std::this_thread::sleep_for(30ms);
            recorder.add(std::format("progress {} {} {}", id, progress, status));
        },
        {}, {}, {}));
    ASSERT_TRUE(witnessed.subscribe(*witness));
    for (const char* id : {"a", "b", "c"}) emit("OperationProgress", std::format("('{}', 1.0, 'done')", id).c_str());
    emitFence();
    // The fence at the witness shows that all three signals have reached this client's queue
    // before it is dropped.
    ASSERT_EQ(witnessed.untilFence().size(), 3u);
    started.get_future().wait();

    // Drops the test's reference. The destructor has to run the remaining handlers and wait for
    // them, so the events can be compared straight afterwards without a wait.
    client.reset();
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"progress a 1 done", "progress b 1 done", "progress c 1 done"}));
}

}  // namespace
}  // namespace store::testing
