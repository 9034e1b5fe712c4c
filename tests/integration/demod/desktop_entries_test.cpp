// The desktop entries a daemon keeps for its installed apps: one per desktop
// ID of an installed app, in step with installs and removals, and opened
// through GIO as the store opens them, which only notes the launch.

#include <gio/gdesktopappinfo.h>

#include <set>

#include "demod_test.hpp"

namespace store::testing {
namespace {

class DesktopEntriesTest : public DemodTest {
protected:
    // Characters a command line must quote, in the folder the commands name.
    std::string share() const { return stateDir("share of \"user\" $HOME 100% it's"); }
    std::string applications() const { return share() + "/applications"; }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        GDir* dir = g_dir_open(applications().c_str(), 0, nullptr);
        if (dir == nullptr) return names;
        while (const char* name = g_dir_read_name(dir)) names.insert(name);
        g_dir_close(dir);
        return names;
    }
    std::string launches() const {
        gchar* text = nullptr;
        if (!g_file_get_contents((share() + "/launches.log").c_str(), &text, nullptr, nullptr)) return "";
        std::string out = text;
        g_free(text);
        return out;
    }
    void startWithEntries() { startDaemon("user", {"--desktop-entries=" + share()}); }
};

TEST_F(DesktopEntriesTest, EachInstalledAppHasOneThatOnlyNotesItsLaunch) {
    // Left from an earlier state: not an installed app's.
    ASSERT_EQ(g_mkdir_with_parents(applications().c_str(), 0755), 0);
    ASSERT_TRUE(g_file_set_contents((applications() + "/org.gone.App.desktop").c_str(), "[Desktop Entry]\n", -1,
                                    nullptr));
    startWithEntries();

    // Plotweave is installed from flatpak and nix: one entry. Pinegrain's
    // installed add-on has none.
    EXPECT_EQ(entries(), (std::set<std::string>{
                             "app.relaycast.Relaycast.desktop", "dev.inkblot.Inkblot.desktop",
                             "games.pebblehouse.StarlitSolitaire.desktop", "io.shelfmark.Shelfmark.desktop",
                             "org.almanac.Almanac.desktop", "org.kestrelmail.Kestrel.desktop",
                             "org.plotweave.Plotweave.desktop", "org.sandpiper.SQL.desktop",
                             "studio.pinegrain.Pinegrain.desktop"}));

    std::string path = applications() + "/org.kestrelmail.Kestrel.desktop";
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path.c_str());
    ASSERT_NE(app, nullptr) << "GIO does not read " << path;
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(app)), "Kestrel Mail");
    g_object_unref(app);
    // Launched by GIO in a process of its own: a launch here would tie this
    // process to the session bus, which ends it when the test's bus stops.
    for (int i = 0; i < 2; ++i) {
        const char* argv[] = {"gio", "launch", path.c_str(), nullptr};
        gint status = -1;
        GError* error = nullptr;
        EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                 nullptr, nullptr, &status, &error))
            << (error != nullptr ? error->message : "");
        if (error != nullptr) g_error_free(error);
        EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "gio launch " << path;
    }
    EXPECT_TRUE(waitFor([&] { return launches() == "org.kestrelmail.Kestrel\norg.kestrelmail.Kestrel\n"; }))
        << launches();
}

TEST_F(DesktopEntriesTest, InstallsAndRemovalsKeepThemInStep) {
    startWithEntries();
    record(UserStore);
    const std::string tectonica = "earth.tectonica.Tectonica.desktop";
    const std::string plotweave = "org.plotweave.Plotweave.desktop";

    runOperation(UserStore, "Install", {"earth.tectonica.Tectonica", "flatpak"});
    EXPECT_TRUE(entries().contains(tectonica));
    std::size_t apps = entries().size();
    runOperation(UserStore, "Install", {"studio.pinegrain.Pinegrain.Plugin.RawDeveloper", "flatpak"});
    EXPECT_EQ(entries().size(), apps) << "an add-on got an entry";

    // The nix copy goes; the flatpak copy still provides the entry.
    runOperation(UserStore, "Uninstall", {"plotweave", "nix"});
    EXPECT_TRUE(entries().contains(plotweave));
    runOperation(UserStore, "Uninstall", {"org.plotweave.Plotweave", "flatpak"});
    EXPECT_FALSE(entries().contains(plotweave));
    runOperation(UserStore, "Uninstall", {"earth.tectonica.Tectonica", "flatpak"});
    EXPECT_FALSE(entries().contains(tectonica));
}

}  // namespace
}  // namespace store::testing
