// The call log (--call-log): one JSON line per method call, across the
// daemon's objects, in the order the calls arrived, with their outcome and
// without the AppImage token.

#include <nlohmann/json.hpp>

#include "demod_test.hpp"

namespace store::testing {
namespace {

using Json = nlohmann::ordered_json;

// Points a daemon's call log at a file in the test's state folder and reads it back, either as raw
// text or as one JSON value per line. The tests compare these values with the ones line() builds.
class CallLogTest : public DemodTest {
protected:
    std::string logFile() const { return stateDir("calls.jsonl"); }
    std::vector<std::string> withLog(std::vector<std::string> args = {}) const {
        args.push_back("--call-log=" + logFile());
        return args;
    }
    // A log that cannot be read gives an empty text, hence no lines, and the size assertions of
    // the tests then fail.
    std::string logText() const {
        gchar* text = nullptr;
        if (!g_file_get_contents(logFile().c_str(), &text, nullptr, nullptr)) return "";
        std::string out = text;
        g_free(text);
        return out;
    }
    std::vector<Json> lines() const {
        std::vector<Json> out;
        std::string text = logText();
        // Only text that ends in a newline counts as a line: "{}\n{" gives one entry, and the
        // unfinished rest is left out.
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            // Parses without exceptions. A malformed line becomes a discarded value that keeps its
            // place in the list and equals no expected line.
            out.push_back(Json::parse(text.substr(at, end - at), nullptr, false));
        }
        return out;
    }
};

// A list made only of pairs that begin with a string becomes a JSON object. Json keeps the order
// of its keys, so comparing two lines also checks the order in which the daemon writes them.
Json line(const BusObject& object, const char* member, Json args, const char* outcome) {
    return {{"path", object.path},
            {"interface", object.interface},
            {"member", member},
            {"args", std::move(args)},
            {"outcome", outcome}};
}

TEST_F(CallLogTest, EveryCallOfEveryObjectInOrderWithItsOutcome) {
    // Makes Search fail with the given text, which must then appear as the outcome of that call.
    startDaemon("system", withLog({"--fail=Search:the index is being rebuilt"}));
    ASSERT_TRUE(call(SystemStore, "GetPriority"));
    ASSERT_TRUE(call(SystemOS, "Status"));
    // Reboot takes a boolean, while call() can only send strings.
    ASSERT_TRUE(callWith(Login, "Reboot", g_variant_new("(b)", FALSE)));
    ASSERT_FALSE(call(SystemStore, "Search", {"ink"}));
    ASSERT_TRUE(call(SystemStore, "SetAppImageGitHubToken", {"ghp-very-secret"}));
    ASSERT_TRUE(call(SystemStore, "SetAppImageGitHubToken", {""}));
    ASSERT_FALSE(call(SystemStore, "AddRepository", {"gem", "Nightly", "https://nightly.demo.example/"}));
    // Stopping waits for the process to end, so nothing is left to be written when the file is
    // read.
    stopDaemon("system");

    // Calls without arguments need Json::array(), since empty braces would make a null. The two
    // token calls are logged as "set" and "empty", which tells them apart without showing the
    // value. Refused calls carry the error text as their outcome.
    const Json expected[] = {
        line(SystemStore, "GetPriority", Json::array(), "ok"),
        line(SystemOS, "Status", Json::array(), "ok"),
        line(Login, "Reboot", {false}, "ok"),
        line(SystemStore, "Search", {"ink"}, "the index is being rebuilt"),
        line(SystemStore, "SetAppImageGitHubToken", {"set"}, "ok"),
        line(SystemStore, "SetAppImageGitHubToken", {"empty"}, "ok"),
        line(SystemStore, "AddRepository", {"gem", "Nightly", "https://nightly.demo.example/"},
             "gem is not a backend of the system daemon"),
    };
    auto logged = lines();
    ASSERT_EQ(logged.size(), std::size(expected)) << logText();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(logged[i], expected[i]);
    }
    // Searches the raw text as well, so the token cannot hide in a place that the comparison of
    // parsed lines would not name.
    EXPECT_EQ(logText().find("ghp-very-secret"), std::string::npos);
}

TEST_F(CallLogTest, ACallAnsweredLateKeepsItsPlace) {
    startDaemon("user", withLog({"--delay=ListInstalled:300"}));
    bool answered = false;
    // Sent with the asynchronous call because call() would block until the delayed answer arrived.
    // The reply is delivered when waitFor() runs the main context.
    g_dbus_connection_call(
        connection("user"), UserStore.service.c_str(), UserStore.path.c_str(), UserStore.interface.c_str(),
        "ListInstalled", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (reply != nullptr) g_variant_unref(reply);
            *static_cast<bool*>(done) = true;
        },
        &answered);
    // Sent after the delayed call on the same connection, answered before it.
    ASSERT_TRUE(call(UserStore, "GetPriority"));
    ASSERT_TRUE(waitFor([&] { return answered; }));

    // Both calls have been answered by now. The delayed one must still be first, because a line's
    // place follows the arrival of the call and not its answer.
    auto logged = lines();
    ASSERT_EQ(logged.size(), 2u) << logText();
    EXPECT_EQ(logged[0], line(UserStore, "ListInstalled", Json::array(), "ok"));
    EXPECT_EQ(logged[1], line(UserStore, "GetPriority", Json::array(), "ok"));
}

TEST_F(CallLogTest, AnUnwritableCallLogStopsTheDaemonBeforeItStarts) {
    // Starts the process directly, since startDaemon() would turn the expected failure into a
    // failed test. The log's folder does not exist, so the file cannot be created.
    auto daemon = DemodProcess::start({.role = "user",
                                       .stateDir = stateDir("user"),
                                       .logFile = stateDir("user.log"),
                                       .extraArgs = {"--call-log=" + stateDir("no-such-folder/calls.jsonl")}});
    EXPECT_FALSE(daemon);
}

}  // namespace
}  // namespace store::testing
