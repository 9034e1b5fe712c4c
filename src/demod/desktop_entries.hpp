#pragma once

// The desktop entries a package manager leaves for the apps it installed, so
// that the store finds them and can open them. Each entry's command is
// harmless: it only appends the app's ID to a launch log, which tests and
// people read to see that "Open" started the app.
//
//   DIR/applications/ID.desktop   one per installed app's desktop ID
//   DIR/launches.log              one line per launch, the app ID

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/log.hpp"

namespace store::demod {

// What an installed app puts in the launcher.
struct Launcher {
    std::string desktopID{};  // "org.a.App.desktop"
    std::string appID{};
    std::string name{};
};

class DesktopEntries {
public:
    // dir is a share folder, for the store's XDG_DATA_DIRS.
    DesktopEntries(std::string dir, std::shared_ptr<Logger> logger);

    // Leaves exactly the entries of these apps in the folder: writes the
    // missing or changed ones and removes the rest. The first of two apps
    // with one desktop ID keeps it.
    Status sync(const std::vector<Launcher>& launchers) const;

    std::string applicationsDir() const { return dir_ + "/applications"; }
    std::string launchLog() const { return dir_ + "/launches.log"; }

private:
    std::string entry(const Launcher& launcher) const;

    std::string dir_;
    std::shared_ptr<Logger> logger_;
};

// One argument of a desktop entry's Exec line: as it is when plain, else in
// double quotes with ", `, $ and \ escaped; "%" is doubled either way.
// `echo "$0"` → `"echo \"\$0\""`.
std::string execArgument(std::string_view argument);

}  // namespace store::demod
