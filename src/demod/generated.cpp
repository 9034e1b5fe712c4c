/*
 * Builds made-up apps from a number and installs a share of them in a catalogue's system and user
 * scopes. generatedApp mixes the number into a hash and picks names, texts, version and offers
 * from the two by remainders, with no clock or random source, so a number gives the same app on
 * each call. addGeneratedApps appends the apps behind those already present, then runs install
 * once per scope. install reads the catalogue's backends to see which offers a scope can take, so
 * these must be filled in before the call; without them no package is installed.
 */
#include "demod/generated.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <format>

#include "demod/image_names.hpp"

namespace store::demod {
namespace {

// 40 syllables: three make 64,000 distinct names.
constexpr std::array<std::string_view, 40> Syllables{
    "ka",  "lo", "mi",   "ren", "tor", "va",  "bel", "dun", "fi",  "gar", "hol", "jas", "kel", "lum",
    "mor", "pa", "quin", "ro",  "sel", "tam", "ul",  "ven", "wy",  "zor", "ba",  "cor", "del", "en",
    "fal", "gi", "ho",   "is",  "ju",  "lan", "mer", "no",  "ost", "pel", "ri",  "sa"};
constexpr std::array<std::string_view, 12> Suffixes{"Notes", "Studio", "Player", "Desk",  "Mail",   "Draw",
                                                    "Maps",  "Reader", "Lab",    "Track", "Writer", "Chess"};
constexpr std::array<std::string_view, 16> Verbs{"Edit",    "Organise", "Browse", "Track",  "Play",    "Draw",
                                                 "Plan",    "Write",    "Share",  "Record", "Measure", "Learn",
                                                 "Convert", "Monitor",  "Sync",   "Explore"};
constexpr std::array<std::string_view, 14> Objects{
    "your photos", "notes and lists",   "music albums", "spreadsheets",  "maps offline",
    "star charts", "podcasts",          "recipes",      "system logs",   "source code",
    "e-books",     "household budgets", "video clips",  "chess openings"};
// The empty entry leaves a summary without a qualifier. The others carry their own leading space,
// so the format string needs none.
constexpr std::array<std::string_view, 8> Qualifiers{"",
                                                     " with a tidy interface",
                                                     " on any screen size",
                                                     " without an account",
                                                     " in a few clicks",
                                                     " together with friends",
                                                     " from the keyboard",
                                                     " for small teams"};
// Indexed by the app's number, not its hash: of each dozen, apps 1 and 10 land in Development, 3
// and 11 in Game.
constexpr std::array<std::string_view, 12> Categories{"AudioVideo", "Development", "Education",   "Game",
                                                      "Graphics",   "Network",     "Office",      "Science",
                                                      "System",     "Utility",     "Development", "Game"};
constexpr std::array<std::string_view, 6> Licenses{
    "GPL-3.0-or-later", "MIT", "Apache-2.0", "MPL-2.0", "GPL-2.0-or-later", "LicenseRef-proprietary"};

// The backends of app N's packages, by N modulo 8: over every backend either
// daemon serves, most apps offered by both.
constexpr std::array<std::array<std::string_view, 2>, 8> OfferSets{{{"flatpak", "apt"},
                                                                    {"flatpak", ""},
                                                                    {"apt", ""},
                                                                    {"snap", "flatpak"},
                                                                    {"nix", ""},
                                                                    {"brew", "nix"},
                                                                    {"appimage", "pwa"},
                                                                    {"distrobox", "flatpak"}}};

struct RemoteOf {
    std::string_view backend;
    std::string_view remote;
};
constexpr std::array<RemoteOf, 8> Remotes{{{"flatpak", "flathub"},
                                           {"apt", "trixie-main"},
                                           {"snap", "stable"},
                                           {"brew", "homebrew-core"},
                                           {"nix", "nixpkgs"},
                                           {"appimage", "appimage-feed"},
                                           {"distrobox", "workbench"},
                                           {"pwa", "web"}}};

// Finds the remote by a linear search and gives "" for an unknown backend. Each backend named in
// OfferSets has an entry in Remotes; one added there without an entry here would produce offers
// with an empty remote.
std::string_view remoteOf(std::string_view backend) {
    for (const auto& entry : Remotes) {
        if (entry.backend == backend) return entry.remote;
    }
    return "";
}

// A well-mixed number from the app's number, so neighbours differ.
std::uint64_t mix(std::uint64_t value) {
    // Each step can be undone (a shift by more than half the width, a multiplication by an odd
    // constant modulo 2^64), so different numbers give different results. Zero stays zero, so app
    // 0 takes the first entry of each table picked by hash.
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
}

// A name made of syllables, distinct for every number below MaxGeneratedApps:
// below 64,000 three syllables of a shuffled number, above it four.
std::string baseName(std::size_t number) {
    constexpr std::size_t three = Syllables.size() * Syllables.size() * Syllables.size();
    // 7919 shares no factor with 64,000, so the product modulo 64,000 reorders the numbers without
    // a collision. Number 0 becomes 13 and number 1 becomes 7932.
    std::size_t digits = number < three ? (number * 7919 + 13) % three : number;
    std::size_t count = number < three ? 3 : 4;
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        // Reads the number in base 40, lowest digit first. 7932 has the digits 12, 38 and 4, which
        // gives "kelritor"; 64,000 has 0, 0, 0 and 1, which gives "kakakalo".
        name += Syllables[digits % Syllables.size()];
        digits /= Syllables.size();
    }
    return name;
}

std::string capitalised(std::string word) {
    // Plain ASCII arithmetic: the first character must be a lower-case letter, as it is in each
    // syllable.
    if (!word.empty()) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Major runs from 1 to 9 and minor from 0 to 19: hash 100 with patch 4 gives "2.11.4".
std::string version(std::uint64_t hash, int patch) {
    return std::format("{}.{}.{}", 1 + hash % 9, hash / 9 % 20, patch);
}

// Needs the key, the package name and an engaged AppStream, because screenshots are written
// through package.AppStream without a check.
void addPictures(App& app, std::size_t number, const ImageLocations& images) {
    Package& package = app.package;
    // One app in four comes without an icon, as many packages do.
    if (number % 4 != 3) {
        for (int size : IconSizes) package.IconURLs[size] = images.httpBase + iconPath(app.key, size);
        package.IconURL = package.IconURLs.rbegin()->second;
    }
    // One in five has screenshots.
    if (number % 5 != 0) return;
    // One to three views: app 5 has two, app 10 three and app 15 one.
    std::size_t shots = 1 + number / 5 % 3;
    for (std::size_t shot = 1; shot <= shots; ++shot) {
        app.screenshots.push_back({.caption = std::format("{} at work, view {}", package.Name, shot)});
        package.AppStream->Screenshots.push_back({.URL = images.httpBase + screenshotPath(app.key, shot),
                                                  .Thumbnail = images.httpBase + thumbnailPath(app.key, shot),
                                                  .Caption = app.screenshots.back().caption});
    }
}

}  // namespace

// The image locations only shape the picture addresses. The rest follows from the number, which
// lets drawGeneratedPicture rebuild an app without knowing the server's address.
App generatedApp(std::size_t number, const ImageLocations& images) {
    std::uint64_t hash = mix(number);
    std::string base = baseName(number);
    std::string title = capitalised(base);
    // The hash is divided by 3 before the pick because it is a multiple of 3 here: taken modulo 12
    // directly, it could reach only four of the twelve suffixes.
    if (hash % 3 == 0) title += std::format(" {}", Suffixes[hash / 3 % Suffixes.size()]);
    // Different divisors draw several picks from one hash. The same verb and object expressions
    // return in the first paragraph and the keywords, so change them together to keep the texts in
    // agreement.
    std::string summary = std::format("{} {}{}", Verbs[hash / 7 % Verbs.size()], Objects[hash / 11 % Objects.size()],
                                      Qualifiers[hash / 13 % Qualifiers.size()]);

    App app;
    // This key starts the picture file names, and drawGeneratedPicture reads the number back from
    // behind "gen-".
    app.key = std::format("gen-{}", number);
    // Keeps the low 24 bits and pads them to six hexadecimal digits, so a hash of 0 gives
    // "#000000".
    app.color = std::format("#{:06x}", hash % 0x1000000);
    Package& package = app.package;
    package.AppID = std::format("org.{}.{}", base, capitalised(base));
    package.Name = title;
    package.Summary = summary;
    package.License = Licenses[hash / 17 % Licenses.size()];
    package.Homepage = std::format("https://{}.example/", base);
    package.RecentDownloads = static_cast<std::int64_t>(hash / 19 % 250000);
    package.DesktopIDs = {package.AppID + ".desktop"};

    // Must come before addPictures, which adds its screenshots to this object.
    AppStream& meta = package.AppStream.emplace();
    meta.Developer = std::format("The {} Developers", capitalised(base));
    meta.Categories = {std::string(Categories[number % Categories.size()])};
    meta.Keywords = {std::string(Objects[hash / 11 % Objects.size()])};
    if (number % 2 == 0) meta.Keywords.emplace_back("evergreen");
    // A multiple of 100 is also even, so a handpicked app carries the keyword evergreen too.
    if (number % 100 == 0) meta.Keywords.emplace_back("handpicked");
    meta.Paragraphs = {
        std::format("{} helps you {} {}. It keeps everything on your computer and opens in an "
                    "instant, even with years of work in it.",
                    title, Verbs[hash / 7 % Verbs.size()], Objects[hash / 11 % Objects.size()])};
    if (hash % 2 == 0) {
        meta.Paragraphs.push_back(
            "Settings stay out of the way until you need them, and every action has a "
            "keyboard shortcut.");
    }
    // The patch number stays between 1 and 9. install depends on that single non-zero digit when
    // it makes an older version. Days stop at 28 so that the date exists in every month.
    meta.Releases = {{.Version = version(hash, 1 + static_cast<int>(hash / 23 % 9)),
                      .Date = std::format("2026-{:02}-{:02}", 1 + hash / 29 % 12, 1 + hash / 31 % 28),
                      .Notes = "<p>Smaller fixes and faster start.</p>"}};
    meta.Translations = {"de", "fr"};
    std::string description;
    for (const auto& paragraph : meta.Paragraphs) description += (description.empty() ? "" : "\n\n") + paragraph;
    package.Description = std::move(description);
    addPictures(app, number, images);

    for (std::string_view backend : OfferSets[number % OfferSets.size()]) {
        // An empty name only pads the row of an app with a single offer.
        if (backend.empty()) continue;
        bool flatpak = backend == "flatpak";
        // Between 1 and 200 times 1,048,576, and the same for each offer of the app, since it
        // comes from the hash and not from the backend.
        std::int64_t size = static_cast<std::int64_t>(1 + hash / 37 % 200) * 1048576;
        app.offers.push_back({.backend = std::string(backend),
                              .id = flatpak ? package.AppID : base,
                              .version = meta.Releases.front().Version,
                              .remote = std::string(remoteOf(backend)),
                              .size = size,
                              .installedSize = size * 3,
                              .container = backend == "distrobox" ? "workbench" : ""});
    }
    return app;
}

namespace {

// Looks on after an entry that matches the backend but lacks the scope, so several entries for one
// backend add up. An unavailable entry counts as not serving.
bool servedIn(const Catalogue& catalogue, std::string_view backend, std::string_view scope) {
    for (const auto& entry : catalogue.backends) {
        if (entry.backend != backend || !entry.available) continue;
        for (const auto& each : entry.scopes) {
            if (each == scope) return true;
        }
    }
    return false;
}

// The limits for one scope. With 3 of every 20, the packages counted 0, 1 and 2 are out of date,
// then 20, 21 and 22, and so on.
struct InstallPlan {
    std::size_t most = 0;          // packages to install at most
    std::size_t updatesPer20 = 0;  // of every 20 installed, so many have an update
};

// Installs a package of each generated app the scope takes (by its number),
// one of the offers the scope serves, older than offered for some.
template <class Takes>
void install(Catalogue& catalogue, std::size_t begin, const Scope& scope, const InstallPlan& plan, Takes takes) {
    auto& installed = catalogue.scopes[scope].installed;
    // Counts installed packages, not apps looked at, so skipped apps do not disturb the share of
    // updates.
    std::size_t count = 0;
    for (std::size_t index = begin; index < catalogue.apps.size() && count < plan.most; ++index) {
        // Equals the number the app was generated from, because addGeneratedApps appends them in
        // order starting at begin.
        std::size_t number = index - begin;
        if (!takes(number)) continue;
        const App& app = catalogue.apps[index];
        // The pointers lead into the app's own offers and hold because the loop leaves
        // catalogue.apps unchanged.
        std::vector<const Offer*> served;
        for (const auto& offer : app.offers) {
            if (servedIn(catalogue, offer.backend, scope)) served.push_back(&offer);
        }
        if (served.empty()) continue;
        // The remainder modulo 8 already chose the offer set, so the quotient picks within it.
        // With two served offers, app 0 takes the first and app 40 the second (40 / 8 = 5, odd);
        // the plain number would give the first both times.
        const Offer& offer = *served[number / OfferSets.size() % served.size()];
        InstalledPackage record;
        record.ID = offer.id;
        record.Backend = offer.backend;
        record.Version = offer.version;
        // Lowers only the last character, so "2.11.4" becomes "2.11.3". A patch number ending in 0
        // would turn into a slash.
        if (count % 20 < plan.updatesPer20) {
            // Offered versions end in a patch number from 1, so one less is older.
            record.Version.back() = static_cast<char>(record.Version.back() - 1);
        }
        // Spreads the dates over 1,000 days, from 1 January 2024 to 26 September 2026.
        record.InstalledAt.Seconds =
            std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} + std::chrono::days{static_cast<int>(number % 1000)};
        record.AutoUpdates = count % 3 == 0;
        installed.push_back(std::move(record));
        ++count;
    }
}

}  // namespace

void addGeneratedApps(Catalogue& catalogue, const Generation& generation, const ImageLocations& images) {
    // Marks where the generated apps start, so that install passes over the apps that were there
    // before.
    std::size_t begin = catalogue.apps.size();
    catalogue.apps.reserve(begin + generation.apps);
    for (std::size_t number = 0; number < generation.apps; ++number) {
        catalogue.apps.push_back(generatedApp(number, images));
    }
    const Scope system(ScopeSystem), user(ScopeUser);
    if (generation.longUsed) {
        // Apps numbered 3 modulo 4 are the user's, the others the system's.
        install(catalogue, begin, system, {1500, 3}, [](std::size_t n) { return n % 4 != 3; });
        // These numbers leave 3 or 7 modulo 8, and both of those offer sets include flatpak.
        install(catalogue, begin, user, {500, 3}, [](std::size_t n) { return n % 4 == 3; });
    } else {
        // 40 is a multiple of 8, so the system's picks all have offer set 0 (flatpak and apt) and
        // the user's all have set 4 (nix alone). A scope that does not serve those backends gets
        // nothing.
        install(catalogue, begin, system, {generation.apps, 4}, [](std::size_t n) { return n % 40 == 0; });
        install(catalogue, begin, user, {generation.apps, 4}, [](std::size_t n) { return n % 40 == 20; });
    }
}

}  // namespace store::demod
