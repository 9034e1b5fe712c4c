// How a client reaches its daemon: the buses, availability, the bus's own
// failures, and the caller's context ending a call.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "daemons.hpp"
#include "storeapi/client.hpp"
#include "storeapi/os_client.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the client library over real buses against test daemons whose replies are set per object
// path and method, then checks what the client returns and which calls arrived. The daemons are
// shared through daemons(), so each Calls test starts by resetting them, and sets an answer before
// the call that needs it. The tests go from routing and errors to contexts, threads and the
// connections that lists use. The death test at the end stands outside the fixture, since it stops
// the system bus.
class Calls : public ::testing::Test {
protected:
    // Some tests compare the complete list of received calls, so calls left from an earlier test
    // would make them fail.
    void SetUp() override {
        daemons().system.reset();
        daemons().user.reset();
    }

    // ASSERT macros need a function that returns void, so a failure is noted with EXPECT and gives
    // nullptr; callers assert the pointer before using it.
    std::shared_ptr<Client> systemClient() {
        auto client = NewSystemClient();
        EXPECT_TRUE(client) << client.error().text();
        return client.value_or(nullptr);
    }
};

TEST_F(Calls, EachClientReachesItsOwnDaemon) {
    auto user = NewUserClient();
    auto os = NewSystemOSClient();
    ASSERT_TRUE(user && os);
    daemons().user.answer(UserPath, "ApplyAllUpdates", Answer::text("op-user"));
    daemons().system.answer(SystemOSPath, "Rollback", Answer::text("op-os"));

    EXPECT_EQ((*user)->ApplyAllUpdates(Context::background()).value_or(""), "op-user");
    EXPECT_EQ((*os)->Rollback(Context::background()).value_or(""), "op-os");
    // Comparing whole lists also shows that neither daemon received the other's call.
    EXPECT_EQ(daemons().user.calls(), (std::vector<Call>{{UserPath, "ApplyAllUpdates", {}}}));
    EXPECT_EQ(daemons().system.calls(), (std::vector<Call>{{SystemOSPath, "Rollback", {}}}));
}

TEST_F(Calls, AvailabilityIsWhetherTheDaemonAnswersAPing) {
    const struct {
        const char* what;
        Result<std::shared_ptr<Client>> client;
        bool available;
    } cases[] = {
        {"system", NewSystemClient(), true},
        {"user", NewUserClient(), true},
        {"os image", NewSystemOSClient().transform([](auto c) { return std::shared_ptr<Client>(c); }), true},
        {"absent on the system bus",
         newClient("io.marrowdale.Store.Absent", SystemPath, "io.marrowdale.Store.Absent", BusKind::System), false},
        {"absent on the session bus",
         newClient("io.marrowdale.Store.Absent", UserPath, "io.marrowdale.Store.Absent", BusKind::Session), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Making a client succeeds even when nobody owns the name; the absence shows only in
        // IsAvailable.
        ASSERT_TRUE(c.client) << c.client.error().text();
        EXPECT_EQ((*c.client)->IsAvailable(), c.available);
    }
    EXPECT_TRUE(daemons().system.calls().empty()) << "a ping is answered by the bus library, not a method";
}

TEST_F(Calls, AnAbsentDaemonFailsWithTheBusErrorText) {
    // Only the bus name is wrong here; the path and the interface are those of the system daemon.
    auto absent = newClient("io.marrowdale.Store.Absent", SystemPath, SystemName, BusKind::System);
    ASSERT_TRUE(absent);
    auto result = (*absent)->Search(Context::background(), "maps");
    ASSERT_FALSE(result);
    const std::string& text = result.error().text();
    EXPECT_TRUE(text.starts_with("search: ")) << text;
    EXPECT_NE(text.find("io.marrowdale.Store.Absent"), std::string::npos) << text;
    // GDBus puts "GDBus.Error:" and the error's name in front of a remote error's message; the
    // client has to take that off yet still let is() recognise the error.
    EXPECT_EQ(text.find("GDBus.Error"), std::string::npos) << "the bus's own text, undecorated: " << text;
    EXPECT_TRUE(result.error().is(ErrNameHasNoOwner)) << "told apart from a daemon's own failure";
}

TEST_F(Calls, TextThatIsNotUTF8IsRefusedBeforeTheBusSeesIt) {
    auto client = systemClient();
    ASSERT_TRUE(client);
    // The byte 0xFF occurs nowhere in valid UTF-8. Arguments are counted from 1, so the backend is
    // argument 2.
    auto refused = client->Install(Context::background(), "org.gnome.Maps", "flat\xffpak");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "install: argument 2 is not valid UTF-8");

    // The bus would have dropped the connection for it; it still works.
    daemons().system.answer(SystemPath, "Install", Answer::text("op-1"));
    EXPECT_EQ(client->Install(Context::background(), "org.gnome.Maps", "flatpak").value_or(""), "op-1");
    // One call, not two: the refused install did not reach the daemon.
    EXPECT_EQ(daemons().system.calls().size(), 1u);
}

TEST_F(Calls, TheContextEndsAPendingCall) {
    auto client = systemClient();
    ASSERT_TRUE(client);
    // The reply is due long after every limit in the table, so only the context can end the call
    // in time.
    daemons().system.answer(SystemPath, "Search", Answer::text("[]").after(60s));

    const struct {
        const char* what;
        std::function<Context()> context;  // made just before the call, so deadlines start then
        std::optional<std::chrono::milliseconds> cancelAfter;
        std::string text;
        std::chrono::milliseconds waits;
    } cases[] = {
        {"cancelled while waiting", [] { return Context::background().withCancel(); }, 200ms,
         "search: context canceled", 200ms},
        {"cancelled before the call", [] { return Context::background().withCancel(); }, 0ms,
         "search: context canceled", 0ms},
        {"past its deadline", [] { return Context::background().withTimeout(300ms); }, std::nullopt,
         "search: context deadline exceeded", 300ms},
        {"past its parent's deadline", [] { return Context::background().withTimeout(300ms).withCancel(); },
         std::nullopt, "search: context deadline exceeded", 300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Context ctx = c.context();
        // An empty optional neither equals 0ms nor is greater than it, so the deadline cases skip
        // both this line and the thread below.
        if (c.cancelAfter == 0ms) ctx.cancel();
        // Declared outside the if so that it lives through the call. Its destructor joins at the
        // end of the round, also when an ASSERT returns early.
        std::jthread canceller;
        if (c.cancelAfter > 0ms) {
            // The thread holds a copy of ctx, and cancelling the copy must end the call that waits
            // on the original.
            canceller = std::jthread([ctx, after = *c.cancelAfter] {
                std::this_thread::sleep_for(after);
                ctx.cancel();
            });
        }
        auto start = Clock::now();
        auto result = client->Search(ctx, "maps");
        auto waited = Clock::now() - start;
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), c.text);
        EXPECT_TRUE(result.error().is(c.text.ends_with("canceled") ? Context::Canceled : Context::DeadlineExceeded));
        // The 20 ms allow for timer inaccuracy: a 200 ms case must take at least 180 ms and less
        // than 3.2 s. For the 0 ms case only the upper bound matters.
        EXPECT_GE(waited, c.waits - 20ms);
        EXPECT_LT(waited, c.waits + 3s) << "the call must end when its context does";
    }
}

TEST_F(Calls, ALateReplyWithinTheDeadlineArrives) {
    auto client = systemClient();
    ASSERT_TRUE(client);
    daemons().system.answer(SystemPath, "ApplyAllUpdates", Answer::text("op-late").after(300ms));
    auto result = client->ApplyAllUpdates(Context::background().withTimeout(10s));
    EXPECT_EQ(result.value_or("failed"), "op-late");
}

TEST_F(Calls, ConcurrentCallsEachGetTheirOwnReply) {
    auto client = systemClient();
    ASSERT_TRUE(client);
    // The echo returns the app ID, which ties each reply to its request; the delay makes the calls
    // overlap.
    daemons().system.answer(SystemPath, "Install", Answer::echo().after(50ms));
    // Sized before the threads start: each writes only its own element, so no lock is needed as
    // long as the vector does not grow.
    std::vector<std::string> replies(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < replies.size(); ++i) {
        // i is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            replies[i] = client->Install(Context::background(), "app-" + std::to_string(i), "apt").value_or("failed");
        });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < replies.size(); ++i) EXPECT_EQ(replies[i], "app-" + std::to_string(i));
}

// GDBus keeps a connection's read buffer as large as the largest message it
// received until the connection closes: lists come on a connection of their
// own, and a long one retires it, also while another list is on its way.
TEST_F(Calls, AListConnectionIsRetiredByALongReply) {
    auto client = systemClient();
    ASSERT_TRUE(client);
    std::string hit = R"({"id":"org.example.App","name":"App","backend":"flatpak"})";
    // Grows to at least 3 << 20 = 3,145,728 bytes and stays a valid JSON array, as the client must
    // still decode it.
    std::string longList = "[" + hit;
    while (longList.size() < (std::size_t{3} << 20)) longList += "," + hit;
    longList += "]";
    auto& daemon = daemons().system;
    daemon.answer(SystemPath, "Install", Answer::echo());
    daemon.answer(SystemPath, "Search", Answer::text("[" + hit + "]"));
    // The order of these five calls gives the indexes into senders below: 0 the install, 1 and 2
    // short lists, 3 the long list, 4 the short list after it.
    ASSERT_TRUE(client->Install(Context::background(), "app", "apt"));
    ASSERT_TRUE(client->Search(Context::background(), "few"));
    ASSERT_TRUE(client->Search(Context::background(), "few"));
    daemon.answer(SystemPath, "Search", Answer::text(longList));
    ASSERT_TRUE(client->Search(Context::background(), "many"));
    daemon.answer(SystemPath, "Search", Answer::text("[" + hit + "]"));
    ASSERT_TRUE(client->Search(Context::background(), "few"));
    auto senders = daemon.senders();
    ASSERT_EQ(senders.size(), 5u);
    EXPECT_NE(senders[1], senders[0]) << "a list came on the connection of every other call";
    EXPECT_EQ(senders[2], senders[1]) << "a short list retired its connection";
    // The long reply itself still arrives on the old connection; only the next list gets a new
    // one.
    EXPECT_EQ(senders[3], senders[1]);
    EXPECT_NE(senders[4], senders[3]) << "a long list kept its connection";
    // And the retired connection has closed, its buffer with it.
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
    ASSERT_TRUE(bus);
    // Asks the bus itself: a connection's unique name has an owner only while that connection is
    // open.
    auto hasOwner = [&](const std::string& name) {
        GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner",
                                                      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        // The "b" format writes a gboolean, which is an int, so a C++ bool must not be passed
        // here.
        gboolean owned = FALSE;
        if (reply != nullptr) g_variant_get(reply, "(b)", &owned);
        if (reply != nullptr) g_variant_unref(reply);
        return owned != FALSE;
    };
    // Shows that the query can answer yes, so the no expected below means something.
    EXPECT_TRUE(hasOwner(senders[4]));
    // The close may reach the bus after Search has returned, so it is polled for up to 5 seconds.
    auto until = Clock::now() + 5s;
    while (hasOwner(senders[3]) && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(hasOwner(senders[3])) << "the retired connection stays open";

    // A long reply while a short one is on its way on the same connection.
    daemon.answer(SystemPath, "SearchByCategory", Answer::text("[" + hit + "]").after(300ms));
    daemon.answer(SystemPath, "Search", Answer::text(longList));
    // The short reply is due after 300 ms and the long search starts at about 100 ms, so the
    // connection is retired with a call still pending; both calls must succeed.
    std::thread waiting([&] { EXPECT_TRUE(client->SearchByCategory(Context::background(), "Graphics")); });
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(client->Search(Context::background(), "many"));
    waiting.join();
}

// Run in a child process of its own: it takes the system bus away.
TEST(CallsDeathTest, LosingTheBusDoesNotEndTheProgram) {
    // The threadsafe style runs the test program afresh for the child. A plain fork would copy
    // only the calling thread and leave out GDBus's worker thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 2 for no client, 3 for a daemon still reported as
    // available, 0 for the expected end. By default GIO ends a process with SIGTERM when a shared
    // bus connection closes, which would not count as exit code 0.
    EXPECT_EXIT(
        {
            auto client = NewSystemClient();
            if (!client) std::_Exit(2);
            stopSystemBus();
            // GIO reports the lost connection through the main context.
            auto until = Clock::now() + 1s;
            while (Clock::now() < until) {
                // Handles all events that are ready without blocking; the sleep after it keeps the
                // outer loop from spinning for the whole second.
                while (g_main_context_iteration(nullptr, FALSE)) {
                }
                std::this_thread::sleep_for(10ms);
            }
            std::_Exit((*client)->IsAvailable() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace store::testing
