// The store program itself, started as a user would start it.

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/gobject_ptr.hpp"

namespace store {
namespace {

struct StoreRun {
    int status = -1;
    std::string standardError;
};

StoreRun runStore(const std::vector<std::string>& env) {
    std::vector<const char*> argv{std::getenv("STORE_BINARY"), nullptr};
    gchar** envp = g_get_environ();
    for (const auto& pair : env) {
        auto eq = pair.find('=');
        envp = g_environ_setenv(envp, pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), TRUE);
    }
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
    std::filesystem::remove(shot);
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

}  // namespace
}  // namespace store
