// Finding the installed application of a hit, against desktop entries of the test's own data
// directory (XDG_DATA_HOME names tests/fixtures/desktop).

#include <gtest/gtest.h>

#include "ui/widgets/launcher.hpp"

namespace store::ui {
namespace {

TEST(Launcher, DesktopAppInfoTakesTheFirstCandidateThatIsInstalled) {
    struct Case {
        const char* name;
        std::string appID, id, packageName;
        const char* expected;  // desktop ID, or empty for none
    };
    const Case cases[] = {
        {"app ID", "org.example.Writer", "writer-cli", "", "org.example.Writer.desktop"},
        {"ID when the app ID has no entry", "org.example.Missing", "writer-cli", "", "writer-cli.desktop"},
        {"ID when there is no app ID", "", "org.example.Writer", "", "org.example.Writer.desktop"},
        {"name last", "", "missing", "writer-cli", "writer-cli.desktop"},
        {"none installed", "org.example.Missing", "missing", "Missing", ""},
        {"nothing to look for", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchResult hit;
        hit.AppID = c.appID;
        hit.ID = c.id;
        hit.Name = c.packageName;
        auto info = desktopAppInfo(hit);
        EXPECT_EQ(info ? g_app_info_get_id(info.get()) : std::string(), c.expected);
    }
}

}  // namespace
}  // namespace store::ui
