/*
 * Builds in memory the records that the JSON fixtures hold, and loads the fixture text itself. The
 * record tests decode a fixture, compare it with the value built here, encode it again and compare
 * that with the compacted text, so a value changed here has to change in its fixture too. Members
 * not named keep their defaults, and many lists pair a well filled record with a sparse one to
 * cover both forms.
 */
#include "fixture_records.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace store::fixtures {

using namespace std::chrono;

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened throws, so
// that it is not taken for an empty fixture; a file that is really empty gives an empty string.
std::string read(std::string_view name) {
    std::ifstream file(std::string(STOREAPI_FIXTURES) + "/" + std::string(name), std::ios::binary);
    if (!file) throw std::runtime_error("missing fixture " + std::string(name));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Walks the bytes once and remembers whether it is inside a string, since white space there
// belongs to the value: {"a b": 1} becomes {"a b":1}. Numbers, literals and escapes are copied
// without being rewritten, so the fixture has to spell them as the encoder does.
std::string compact(std::string_view json) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (inString) {
            out += c;
            // The byte after a backslash is copied unexamined. Otherwise the quote in \" would end
            // the string early, and the spaces after it would be lost.
            if (c == '\\') {
                out += json[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            out += c;
        }
    }
    return out;
}

Package mapsPackage() {
    Package p;
    p.ID = "org.gnome.Maps";
    p.Name = "Maps";
    p.Summary = "Find places around the world";
    // JSON has to escape the line break and the quotes, so this text also takes compact() through
    // its escape branch.
    p.Description =
        "<p>Maps gives you quick access to maps all across the world.</p>\n"
        "<p>It uses the \"OpenStreetMap\" database.</p>";
    p.Version = "47.2";
    p.Backend = "flatpak";
    p.AppID = "org.gnome.Maps";
    p.IconURL = "https://example.org/icons/128/org.gnome.Maps.png";
    // The encoder writes the sizes as member names in byte order, so "128" stands before "64" in
    // the fixture although the number is larger.
    p.IconURLs = {{64, "https://example.org/icons/64/org.gnome.Maps.png"},
                  {128, "https://example.org/icons/128/org.gnome.Maps.png"}};
    p.Homepage = "https://example.org/maps";
    p.License = "GPL-2.0-or-later";
    p.Size = 5242880;
    p.InstalledSize = 20971520;
    p.AddonCount = 3;
    p.CompatibleAddonCount = 2;
    p.RecentDownloads = 15230;
    // The second screenshot has a URL only and the second release a version only, so sparse
    // records are also covered inside a nested list.
    p.AppStream = AppStream{
        .Developer = "The GNOME Project",
        .ProjectGroup = "GNOME",
        .Categories = {"Utility", "Maps"},
        .Keywords = {"map", "route", "carte"},
        .Screenshots = {{.URL = "https://example.org/shots/maps-1.png",
                         .Thumbnail = "https://example.org/shots/maps-1-small.png",
                         .Caption = "Main window"},
                        {.URL = "https://example.org/shots/maps-2.png"}},
        .Releases = {{.Version = "47.2", .Date = "2024-12-01", .Notes = "<p>Fixes a crash</p>"}, {.Version = "47.0"}},
        .ContentRating = "oars-1.1",
        .ContentRatingAge = 12,
        .Translations = {"de", "fr", "pt_BR"},
        .OriginRemote = "flathub",
        .Paragraphs = {"Maps gives you quick access to maps.", "Géolocalisation included."},
        .DonationURL = "https://example.org/donate",
        .HelpURL = "https://example.org/help",
        .BugtrackerURL = "https://example.org/bugs",
        .VCSBrowserURL = "https://example.org/source",
        .ContributeURL = "https://example.org/contribute",
        .TranslateURL = "https://example.org/translate",
        .Verified = true,
        .VerifiedBy = "gnome.org",
    };
    p.DesktopIDs = {"org.gnome.Maps.desktop"};
    return p;
}

// The package members are set directly on the hit because the JSON keeps them in the same object
// as the sources. The second hit has just an ID, a name and a backend, so its other members show
// how defaults are written.
std::vector<SearchResult> searchResults() {
    SearchResult firefox;
    firefox.ID = "org.mozilla.firefox";
    firefox.Name = "Firefox";
    firefox.Summary = "Web browser";
    firefox.Version = "133.0";
    firefox.Backend = "flatpak";
    firefox.AppID = "org.mozilla.firefox";
    firefox.IconURLs = {{128, "https://example.org/icons/128/firefox.png"}};
    firefox.AppStream = AppStream{.Categories = {"Network", "WebBrowser"}};
    firefox.Sources = {
        {.Backend = "flatpak",
         .Ref = "app/org.mozilla.firefox/x86_64/stable",
         .Version = "133.0",
         .Source = "flathub",
         .Installed = true,
         .Scope = "user"},
        {.Backend = "apt", .Ref = "firefox-esr"},
    };
    // The hit repeats the source and the installed state of its first entry in Sources; the apt
    // entry is not installed.
    firefox.Source = "flathub";
    firefox.Installed = true;

    SearchResult htop;
    htop.ID = "htop";
    htop.Name = "htop";
    htop.Backend = "nix";
    return {firefox, htop};
}

// InstalledAt keeps the instant in UTC, with the fraction and the offset beside it. The offset has
// to be kept because the record must be written back with the local time it was read with.
std::vector<InstalledPackage> installedPackages() {
    InstalledPackage maps;
    maps.ID = "org.gnome.Maps";
    maps.Name = "Maps";
    maps.Version = "47.2";
    maps.Backend = "flatpak";
    maps.InstalledSize = 20971520;
    maps.DesktopIDs = {"org.gnome.Maps.desktop"};
    // 09:15:42.5 at +01:00 is 08:15:42.5 UTC.
    maps.InstalledAt = {.Seconds = sys_days{2024y / 12 / 3} + 8h + 15min + 42s,
                        .Fraction = 500ms,
                        .Offset = 60min};
    maps.AutoUpdates = true;
    maps.Scope = "system";
    maps.ContainerID = "fedora-toolbox";

    // InstalledAt stays empty here, which the encoder writes as 0001-01-01T00:00:00Z and does not
    // leave out.
    InstalledPackage ripgrep;
    ripgrep.ID = "ripgrep";
    ripgrep.Name = "ripgrep";
    ripgrep.Backend = "brew";
    ripgrep.Scope = "user";
    return {maps, ripgrep};
}

// The second update has no download size, so it keeps the default.
std::vector<UpdateInfo> updates() {
    return {
        {.PackageID = "org.gnome.Maps",
         .Name = "Maps",
         .Backend = "flatpak",
         .Scope = "system",
         .CurrentVersion = "47.1",
         .NewVersion = "47.2",
         .DownloadSize = 1048576},
        {.PackageID = "vim",
         .Name = "Vim",
         .Backend = "apt",
         .Scope = "system",
         .CurrentVersion = "9.1.0",
         .NewVersion = "9.1.1"},
    };
}

// The snap entry is neither available nor disabled and has no version, which covers the false and
// empty values.
std::vector<BackendInfo> backends() {
    return {
        {.Backend = "flatpak", .Available = true, .Version = "1.16.0", .Scope = "user", .Disabled = true},
        {.Backend = "snap", .Scope = "system"},
    };
}

// The second repository is wholly empty, to fix what is written when no member has a value.
std::vector<Repository> repositories() {
    return {
        {.ID = "flathub",
         .Name = "Flathub",
         .URL = "https://example.org/repo/",
         .Backend = "flatpak",
         .Scope = "system",
         .Enabled = true},
        {},
    };
}

// Education has no apps and a count of 0. The count is written even so, while the empty list is
// left out.
std::vector<CategoryCount> categories() {
    return {
        {.Name = "Graphics", .Count = 2, .Apps = {"org.gimp.GIMP", "org.inkscape.Inkscape"}},
        {.Name = "Education"},
    };
}

// IconURL is a bare name here and not an address, and has to come through unchanged. The second
// addon has only an ID and a name.
std::vector<AddonSummary> addons() {
    return {
        {.ID = "org.gimp.GIMP.Plugin.GMic",
         .Name = "G'MIC",
         .Summary = "Image filters",
         .Description = "<p>A full-featured framework for image processing.</p>",
         .Version = "3.4.0",
         .Installed = true,
         .IconURL = "gmic",
         .IconURLs = {{32, "https://example.org/icons/32/gmic.png"}, {512, "https://example.org/icons/512/gmic.png"}},
         .Size = 73400320,
         .Homepage = "https://example.org/gmic",
         .License = "CECILL-2.1"},
        {.ID = "org.gimp.GIMP.Plugin.Resynthesizer", .Name = "Resynthesizer"},
    };
}

std::vector<EntryDuplicate> entryDuplicates() {
    return {{.ID = "firefox.desktop", .Winner = "flatpak", .Loser = "apt", .LoserID = "firefox-esr"}};
}

// The three deployments are filled to different degrees. Staged has just its image, the one member
// that is written even when it is empty.
OSStatus osStatus() {
    return {
        .Booted = OSDeployment{.Image = "ghcr.example.org/marrowdale/os:stable",
                               .Version = "42.20241201",
                               .Digest = "sha256:0d6a3c2e",
                               .Timestamp = "2024-12-01T04:00:00Z",
                               .Booted = true,
                               .Pinned = true},
        .Staged = OSDeployment{.Image = "ghcr.example.org/marrowdale/os:stable"},
        .Rollback = OSDeployment{.Image = "ghcr.example.org/marrowdale/os:beta", .Version = "42.20241115"},
        .UpdateAvailable = true,
        .AvailableVersion = "42.20241208",
    };
}

// The "audio" entry has no order. It still has to survive as an entry, written with a null order,
// and not vanish from the map.
Priority priority() {
    return {
        .AllowUserOverride = true,
        .Default = {.Order = {"flatpak", "apt", "nix"}},
        .Category = {{"Development", {.Order = {"nix", "brew"}}}, {"audio", {}}},
        .App = {{"org.gimp.GIMP", {.Order = {"flatpak"}}}},
    };
}

// Category is left empty, which is written as null and not as an empty object.
EffectivePriority effectivePriority() {
    EffectivePriority p;
    p.Default.Order = {"flatpak"};
    p.App = {{"code", {.Order = {"apt", "snap"}}}};
    p.SystemOverride = true;
    p.HasUserFile = true;
    return p;
}

// Switches are set to true and texts filled because many empty settings are left out of the JSON:
// a poller without values is written as {}. A default value here would not show whether its member
// is read at all.
DaemonSettings daemonSettings() {
    return {
        .Poller = {.Interval = "6h", .Notify = true},
        .Updates = {.Auto = true, .Cron = "0 3 * * *"},
        .OS = {.Check = true, .Auto = true},
        .Backend = {.Nix = {.AllowUnfree = true,
                            .AllowBroken = true,
                            .AllowInsecure = true,
                            .AcceptLicense = {"nvidia", "steam"},
                            .ShowDeveloperPackages = true,
                            .KeepHistoryDays = 30},
                    .Brew = {.NoAutoUpdate = true, .NoAnalytics = true, .NoInstallCleanup = true},
                    .AppImage = {.HasGitHubToken = true}},
        .Sources = {.Disabled = {"snap", "waydroid"}},
        .StoreMap = {.URL = "https://example.org/storemap.json"},
    };
}

std::vector<AppImageVersion> appImageVersions() {
    // The fraction uses all nine digits of a second in nanoseconds, so a reader or writer that
    // stopped at milliseconds would fail. No offset is given, unlike in the installed packages.
    return {{.Name = "Krita",
             .Version = "5.2.6",
             .Path = "/var/lib/appimages/archive/krita-5.2.6.AppImage",
             .Size = 314572800,
             .ArchivedAt = {.Seconds = sys_days{2024y / 11 / 30} + 22h + 10min + 5s, .Fraction = 123456789ns}}};
}

}  // namespace store::fixtures
