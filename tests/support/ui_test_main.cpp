// Entry of the UI test programs: a private session bus and an Xvfb screen
// for the whole run, then libadwaita, then the tests.

#include <adwaita.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"
#include "support/virtual_display.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // One renderer everywhere keeps pictures and timings comparable.
    setenv("GSK_RENDERER", "cairo", 1);
    // A test that checks accessible properties asks for GTK_A11Y=test.
    setenv("GTK_A11Y", "none", 0);
    setenv("GSETTINGS_BACKEND", "memory", 1);

    // Downloaded icons go to a cache of this run, not the user's.
    auto cache = store::testing::TempDir::create();
    if (!cache) {
        std::fprintf(stderr, "cannot make a cache directory: %s\n", cache.error().text().c_str());
        return 1;
    }
    setenv("XDG_CACHE_HOME", cache->path().c_str(), 1);

    auto bus = store::testing::PrivateBus::start(store::testing::PrivateBus::Kind::Session);
    auto display = store::testing::VirtualDisplay::start();
    if (!bus || !display) {
        std::fprintf(stderr, "cannot start the test environment: %s\n",
                     (!bus ? bus.error() : display.error()).text().c_str());
        return 1;
    }
    adw_init();
    // The store's own criticals (a window released off the main thread)
    // end a test run at once.
    g_log_set_fatal_mask(G_LOG_DOMAIN, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    return RUN_ALL_TESTS();
}
