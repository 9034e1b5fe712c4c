#pragma once

// The demo catalogue (data/demo/catalogue.json): the apps and the backends,
// remotes and versions that offer them, each daemon's starting state, and the
// operating-system image's deployments and release channels. Records inside
// it are written in the bus's JSON form and read with the same decoders.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "storeapi/records.hpp"

namespace store::demod {

// Where the catalogue's pictures are: under the image server's address, or as
// files in the images directory (for icons given as file:// addresses).
struct ImageLocations {
    std::string httpBase{};  // "http://127.0.0.1:PORT/"
    std::string directory{};
};

// One way to install an app: a package of one backend from one remote.
struct Offer {
    Backend backend{};
    std::string id{};
    std::string version{};
    std::string remote{};
    std::int64_t size = 0;
    std::int64_t installedSize = 0;
    // Installs and updates of this package fail with this message.
    std::string failure{};
    // The package may be installed only once its licence has been accepted.
    bool licenseRequired = false;
    // The container it lives in, for container-based backends.
    std::string container{};
    std::vector<AddonSummary> addons{};
    // Installs of the add-on of that ID fail with this message.
    std::map<std::string, std::string, std::less<>> addonFailures{};
    // The add-on count the package reports, when it is not the listed add-ons' (a
    // daemon that counts add-ons it cannot list).
    std::optional<std::int64_t> addonCount{};
};

// One screenshot and how its pictures are served, so that clients meet every
// case: both addresses, only one of them, addresses where nothing is, and
// pictures that answer late.
struct Shot {
    std::string caption{};
    bool full = true;       // the full-size address is given
    bool thumbnail = true;  // the thumbnail's address is given
    bool missing = false;   // the addresses name pictures that are never drawn
    int delayMs = 0;        // the pictures are answered this late
};

struct App {
    std::string key{};    // names its pictures
    std::string color{};  // the pictures' main colour, "#rrggbb"
    std::vector<Shot> screenshots{};
    // The app's own metadata with its pictures' addresses filled in; the
    // per-package members (ID, backend, version, sizes) come from an offer.
    Package package{};
    std::vector<Offer> offers{};
};

struct BackendEntry {
    Backend backend{};
    std::string version{};
    std::vector<Scope> scopes{};  // the daemons that serve it
    bool available = true;
};

// A daemon's state before anything was changed.
struct ScopeDefaults {
    DaemonSettings settings{};
    Priority priority{};
    bool systemOverride = false;
    std::vector<Repository> repositories{};
    std::vector<InstalledPackage> installed{};
};

// The newest image of one release channel.
struct OSRelease {
    OSChannel channel{};
    std::string image{};
    std::string version{};
    std::string digest{};
};

struct OSCatalogue {
    OSStatus status{};
    std::vector<OSRelease> releases{};
};

struct Catalogue {
    // Which backend's launcher entry wins when two installations provide the
    // same one, first wins.
    std::vector<Backend> launcherPrecedence{};
    // The categories the daemons list; searching by any other still works.
    std::vector<std::string> mainCategories{};
    std::vector<BackendEntry> backends{};
    std::map<Scope, ScopeDefaults> scopes{};
    OSCatalogue os{};
    std::vector<App> apps{};
};

Result<Catalogue> parseCatalogue(std::string_view text, const ImageLocations& images);
Result<Catalogue> loadCatalogue(const std::string& path, const ImageLocations& images);

}  // namespace store::demod
