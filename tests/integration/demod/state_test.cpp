// The daemons' state across restarts: kept when written, survived when the
// files are broken, and the AppImage token kept without showing it.

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "demod_test.hpp"

namespace store::testing {
namespace {

class StateTest : public DemodTest {
protected:
    std::string file(const std::string& role, const std::string& name) const { return stateDir(role) + "/" + name; }
    // The assertion returns from this helper alone, so a caller that must stop has to check
    // HasFatalFailure(). The -1 makes GLib measure the text up to its terminating null.
    void write(const std::string& path, const std::string& contents) {
        ASSERT_TRUE(g_file_set_contents(path.c_str(), contents.c_str(), -1, nullptr)) << path;
    }
};

TEST_F(StateTest, ARestartKeepsInstalledAppsSettingsPriorityAndRepositories) {
    startDaemon("user");
    record(UserStore);
    // From here on each part of the state is changed from its default, so a part lost in the
    // restart shows up as a difference.
    runOperation(UserStore, "Install", {"org.keyvault.Keyvault", "flatpak"});
    runOperation(UserStore, "Uninstall", {"io.shelfmark.Shelfmark", "flatpak"});
    runOperation(UserStore, "ApplyUpdate", {"app.relaycast.Relaycast", "flatpak"});
    auto settings = decoded<DaemonSettings>(UserStore, "GetDaemonSettings");
    settings.Poller.Interval = "168h";
    settings.Sources.Disabled = {"pwa"};
    ASSERT_TRUE(call(UserStore, "SetDaemonSettings", {EncodeJSON(settings)}));
    Priority priority{.Default = {.Order = {"nix", "flatpak"}}, .App = {{"org.plotweave.Plotweave", {{"brew"}}}}};
    ASSERT_TRUE(call(UserStore, "SetPriority", {EncodeJSON(priority)}));
    ASSERT_TRUE(call(UserStore, "AddRepository", {"flatpak", "Nightly", "https://nightly.demo.example/"}));
    ASSERT_TRUE(call(UserStore, "RemoveRepository", {"nix", "nixpkgs-unstable"}));

    // The raw replies are kept instead of decoded values, so the order of entries and every field
    // must survive as well.
    auto installedBefore = answer(UserStore, "ListInstalled");
    auto updatesBefore = answer(UserStore, "CheckUpdates");
    auto settingsBefore = answer(UserStore, "GetDaemonSettings");
    auto priorityBefore = answer(UserStore, "GetPriority");
    auto reposBefore = answer(UserStore, "ListRepositories", {""});
    auto backendsBefore = answer(UserStore, "ListBackends");
    restartDaemon("user");

    EXPECT_EQ(answer(UserStore, "ListInstalled"), installedBefore);
    EXPECT_EQ(answer(UserStore, "CheckUpdates"), updatesBefore);
    EXPECT_EQ(answer(UserStore, "GetDaemonSettings"), settingsBefore);
    EXPECT_EQ(answer(UserStore, "GetPriority"), priorityBefore);
    EXPECT_EQ(answer(UserStore, "ListRepositories", {""}), reposBefore);
    EXPECT_EQ(answer(UserStore, "ListBackends"), backendsBefore);
    auto effective = decoded<EffectivePriority>(UserStore, "GetPriority");
    EXPECT_TRUE(effective.HasUserFile);
    // The cast leaves out what EffectivePriority adds, such as HasUserFile, and compares just the
    // part that was written.
    EXPECT_EQ(static_cast<Priority&>(effective), priority);

    // Every file was written whole: no temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(stateDir("user"))) {
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
    }
}

TEST_F(StateTest, ABrokenStateFileIsLoggedSetAsideAndReplacedByTheDefaults) {
    struct Case {
        std::string file;
        std::string member;  // the query that shows that part of the state
        std::vector<std::string> args;
    };
    // Pairs each file with the query that shows its contents, so a broken file can be judged by
    // the reply alone.
    const Case parts[] = {
        {"installed.json", "ListInstalled", {}},
        {"settings.json", "GetDaemonSettings", {}},
        {"priority.json", "GetPriority", {}},
        {"repositories.json", "ListRepositories", {""}},
    };
    // The second text is valid JSON, but with a number as the ID and a string as the flag. The
    // third needs no text, since a directory is made in the file's place.
    const std::pair<std::string, std::string> breakages[] = {
        {"not JSON", "{\"cut short\": ["},
        {"wrong types", R"([{"id": 7, "backend": true}])"},
        {"a directory", ""},
    };
    startDaemon("system");
    std::map<std::string, std::string> defaults;
    // Taken before any file is broken, to have the expected reply for each part.
    for (const auto& part : parts) defaults[part.file] = answer(SystemStore, part.member, part.args);
    stopDaemon("system");

    for (const auto& [breakage, contents] : breakages) {
        for (const auto& part : parts) {
            SCOPED_TRACE(part.file + " holding " + breakage);
            // Each round starts from an empty directory with one broken file, so three breakages
            // and four files give twelve separate starts.
            std::filesystem::remove_all(stateDir("system"));
            std::filesystem::create_directories(stateDir("system"));
            std::string path = file("system", part.file);
            if (breakage == "a directory") {
                std::filesystem::create_directory(path);
            } else {
                write(path, contents);
            }
            // The log lies beside the state directory, so clearing that does not remove it. An old
            // log would let the searches below match an earlier round.
            g_unlink((stateDir("system") + ".log").c_str());
            startDaemon("system");
            // A fatal failure inside write() or startDaemon() returns only from there; without
            // this the loop would go on with no daemon.
            if (HasFatalFailure()) return;

            EXPECT_EQ(answer(SystemStore, part.member, part.args), defaults.at(part.file));
            EXPECT_NE(log("system").find("state file unreadable"), std::string::npos) << log("system");
            EXPECT_NE(log("system").find(part.file), std::string::npos);
            EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
            // The broken file has been moved, not copied, and answering a query does not write the
            // defaults to disk.
            EXPECT_FALSE(std::filesystem::exists(path));
            stopDaemon("system");
        }
    }
}

TEST_F(StateTest, TheGitHubTokenIsKeptButNeverShown) {
    const std::string token = "ghp_demoToken0123456789";
    // Debug logging names every call; the token must not appear even then.
    struct DebugLogging {
        // Set before the daemon starts, so that it is in the environment the daemon gets. The
        // destructor clears it even when an assertion leaves the test early, which keeps later
        // tests unaffected.
        DebugLogging() { g_setenv("STORE_DEBUG", "1", TRUE); }
        ~DebugLogging() { g_unsetenv("STORE_DEBUG"); }
    } debugLogging;
    startDaemon("user");
    ASSERT_TRUE(call(UserStore, "SetAppImageGitHubToken", {token}));
    auto settings = decoded<DaemonSettings>(UserStore, "GetDaemonSettings");
    EXPECT_TRUE(settings.Backend.AppImage.HasGitHubToken);

    // Writing settings back does not clear it, and claiming one does not set it.
    settings.Backend.AppImage.HasGitHubToken = false;
    ASSERT_TRUE(call(UserStore, "SetDaemonSettings", {EncodeJSON(settings)}));
    EXPECT_TRUE(decoded<DaemonSettings>(UserStore, "GetDaemonSettings").Backend.AppImage.HasGitHubToken);

    restartDaemon("user");
    EXPECT_TRUE(decoded<DaemonSettings>(UserStore, "GetDaemonSettings").Backend.AppImage.HasGitHubToken);
    struct stat info {};
    ASSERT_EQ(stat(file("user", "github-token").c_str(), &info), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const auto& member : {"GetDaemonSettings", "ListInstalled", "ListBackends", "GetPriority"}) {
        EXPECT_EQ(answer(UserStore, member).find(token), std::string::npos) << member;
    }
    gchar* stored = nullptr;
    ASSERT_TRUE(g_file_get_contents(file("user", "settings.json").c_str(), &stored, nullptr, nullptr));
    EXPECT_EQ(std::string(stored).find(token), std::string::npos);
    // The flag is not saved either, so the settings file cannot disagree with the token file.
    EXPECT_EQ(std::string(stored).find("has_github_token"), std::string::npos);
    g_free(stored);

    // An empty token removes the stored one.
    ASSERT_TRUE(call(UserStore, "SetAppImageGitHubToken", {""}));
    EXPECT_FALSE(decoded<DaemonSettings>(UserStore, "GetDaemonSettings").Backend.AppImage.HasGitHubToken);
    stopDaemon("user");
    // Proves that debug logging was really on; otherwise the token's absence from the log would
    // say little.
    EXPECT_NE(log("user").find("level=DEBUG"), std::string::npos);
    EXPECT_EQ(log("user").find(token), std::string::npos) << log("user");
}

}  // namespace
}  // namespace store::testing
