// scripts/demo-env: both buses and both daemons up while its command runs,
// and all of them gone when it ends.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/demod_process.hpp"
#include "support/temp_dir.hpp"

namespace store::testing {
namespace {

// What a finished run of the script left behind. The status is a wait status, to be read with
// g_spawn_check_wait_status(), and it stays at -1 if the script could not be spawned.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the script with a shell command as its argument and blocks until it has ended, so whatever
// the test looks at afterwards is the state after the clean-up.
Outcome demoEnv(const std::string& demod, const std::string& stateDir, const std::string& command) {
    std::string script = std::string(STORE_SOURCE_ROOT) + "/scripts/demo-env";
    // The list ends in a null pointer, as the spawn call requires, and borrows its strings from
    // script and command, which live until the call returns.
    std::vector<const char*> argv{script.c_str(), "sh", "-c", command.c_str(), nullptr};
    // A copy of the environment, so the test program's own variables stay as they are. Each
    // g_environ_setenv() may move the array, hence the reassignment.
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "DEMOD", demod.c_str(), TRUE);
    env = g_environ_setenv(env, "DEMO_STATE_DIR", stateDir.c_str(), TRUE);
    env = g_environ_setenv(env, "DEMO_SPEED", "0", TRUE);
    Outcome run;
    gchar* out = nullptr;
    gchar* err = nullptr;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                      &run.status, &error)) {
        run.err = error->message;
        g_error_free(error);
    }
    g_strfreev(env);
    // After a failed spawn both pointers are still null. The captured error output is appended, so
    // that the spawn error stored above is kept.
    run.out = out != nullptr ? out : "";
    run.err += err != nullptr ? err : "";
    g_free(out);
    g_free(err);
    return run;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Opens a full message bus connection and drops it at once. Any failure counts as unreachable.
bool reachable(const std::string& address) {
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection == nullptr) return false;
    g_object_unref(connection);
    return true;
}

TEST(DemoEnv, BothDaemonsOwnTheirNamesWhileTheCommandRunsAndEverythingEndsAfter) {
    auto state = TempDir::create();
    ASSERT_TRUE(state) << state.error().text();
    // Prints five lines: three replies on whether a name has an owner, two from the system bus and
    // one from the session bus, then the session address and the system address. The checks below
    // rely on this order.
    std::string command =
        "for name in io.marrowdale.Store.System org.freedesktop.login1; do "
        "gdbus call --system --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.NameHasOwner $name; done; "
        "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.NameHasOwner io.marrowdale.Store.User; "
        "echo \"$DBUS_SESSION_BUS_ADDRESS\"; echo \"$DBUS_SYSTEM_BUS_ADDRESS\"";
    Outcome run = demoEnv(DemodProcess::program(), state->path(), command);
    ASSERT_TRUE(g_spawn_check_wait_status(run.status, nullptr)) << run.err;

    auto out = lines(run.out);
    // Guards the indexes up to out[4] used below.
    ASSERT_EQ(out.size(), 5u) << run.out << run.err;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], "(true,)") << i;
    // The addresses the command saw in its environment must be the ones the script reported on its
    // error output.
    EXPECT_NE(run.err.find("demo-env: session bus " + out[3]), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("demo-env: system bus  " + out[4]), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("images at http://127.0.0.1:"), std::string::npos) << run.err;
    // Each daemon gets a folder of its own, named after its role, under the state folder passed
    // in.
    EXPECT_TRUE(g_file_test(state->file("system").c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_TRUE(g_file_test(state->file("user").c_str(), G_FILE_TEST_IS_DIR));
    // The script has ended by now, so neither address may accept a connection any more.
    EXPECT_FALSE(reachable(out[3]));
    EXPECT_FALSE(reachable(out[4]));
}

TEST(DemoEnv, ADaemonThatDoesNotStartEndsItWithoutRunningTheCommand) {
    auto state = TempDir::create();
    ASSERT_TRUE(state) << state.error().text();
    Outcome run = demoEnv("/bin/false", state->path(), "echo ran");
    EXPECT_FALSE(g_spawn_check_wait_status(run.status, nullptr));
    // An empty output shows that "echo ran" was not executed.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("demo-env: the system daemon did not start"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace store::testing
