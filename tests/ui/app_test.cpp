// The store program itself, started as a user would start it.

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/gobject_ptr.hpp"

namespace store {
namespace {

struct StoreRun {
    // Stays -1 when the program could not be started; runStore sets 0 for a clean exit and 1 for
    // another exit code or a signal.
    int status = -1;
    std::string standardError;
};

// Copies this process's environment and lays the NAME=value pairs over it. Each pair needs an
// equals sign and is split at the first one, so "A=b=c" sets A to "b=c". The caller frees the
// result with g_strfreev.
gchar** environmentWith(const std::vector<std::string>& env) {
    gchar** envp = g_get_environ();
    for (const auto& pair : env) {
        auto eq = pair.find('=');
        envp = g_environ_setenv(envp, pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), TRUE);
    }
    return envp;
}

// Blocks until the program exits. argv only borrows the strings in args, and STORE_BINARY must be
// a path, as the spawn flags ask for no search. On a failed start, standardError holds the spawn
// error instead of the program's output.
StoreRun runStore(const std::vector<std::string>& env, const std::vector<std::string>& args = {}) {
    std::vector<const char*> argv{std::getenv("STORE_BINARY")};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    gchar** envp = environmentWith(env);
    StoreRun run;
    gchar* err = nullptr;
    GError* error = nullptr;
    int wait = 0;
    if (g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), envp, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                     nullptr, &err, &wait, &error)) {
        run.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : 1;
        run.standardError = err;
        g_free(err);
    } else {
        run.standardError = error->message;
        g_error_free(error);
    }
    g_strfreev(envp);
    return run;
}

TEST(App, StartsShowsItsWindowAndLogsItsVersion) {
    auto shot = std::filesystem::path(std::getenv("STORE_SCREENSHOTS")) / "app-start.png";
    // Clears away a picture from an earlier run, so that the one loaded below can only come from
    // this one.
    std::filesystem::remove(shot);
    // runStore returns only after the exit, so the test relies on the program ending by itself
    // once the picture is asked for.
    StoreRun run = runStore({"STORE_SCREENSHOT=" + shot.string()});
    ASSERT_EQ(run.status, 0) << run.standardError;
    EXPECT_NE(run.standardError.find(R"(level=INFO msg="starting marrowdale-store" version=)"), std::string::npos)
        << run.standardError;

    GError* error = nullptr;
    auto picture = GObjectPtr<GdkTexture>::adopt(gdk_texture_new_from_filename(shot.c_str(), &error));
    ASSERT_TRUE(picture) << (error ? error->message : "");
    EXPECT_GE(gdk_texture_get_width(picture.get()), 360);
    EXPECT_GE(gdk_texture_get_height(picture.get()), 200);
}

// A failed call, or one without an answer within 2 seconds, counts as no owner, which lets the
// caller simply ask again.
bool nameHasOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

TEST(App, ASecondStartHandsItsArgumentsToTheFirst) {
    gchar** envp = environmentWith({"STORE_DEBUG=1"});
    const char* argv[] = {std::getenv("STORE_BINARY"), nullptr};
    GPid first = 0;
    int firstErr = -1;
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the process itself and the waitpid below
    // could not.
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &first, nullptr, nullptr, &firstErr, &error))
        << (error ? error->message : "");
    g_strfreev(envp);

    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 50 ms for up to 20 seconds. A second start before the name is taken would find
    // no first instance to hand its arguments to.
    while (!nameHasOwner(bus.get(), "io.marrowdale.Store") && std::chrono::steady_clock::now() < until) {
        g_usleep(50000);
    }
    ASSERT_TRUE(nameHasOwner(bus.get(), "io.marrowdale.Store"));

    StoreRun second = runStore({}, {"--details=org.example.Paint", "--scope=user"});
    EXPECT_EQ(second.status, 0) << second.standardError;

    // The first instance opens the page; give it a moment to log it, then end it.
    g_usleep(500000);
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
    g_spawn_close_pid(first);
    std::string firstLog;
    char buffer[4096];
    // Reads until end of file, which comes once the writing ends of the pipe are closed; that is
    // why the process is ended first.
    for (ssize_t n; (n = read(firstErr, buffer, sizeof buffer)) > 0;) firstLog.append(buffer, static_cast<size_t>(n));
    close(firstErr);
    EXPECT_NE(firstLog.find(R"(msg="open app" id=org.example.Paint backend="" scope=user)"), std::string::npos)
        << firstLog;
}

}  // namespace
}  // namespace store
