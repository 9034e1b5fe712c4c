/*
 * Turns a JSON document into a Catalogue, filling in defaults and image addresses and checking it
 * on the way. loadCatalogue() reads the file and parseCatalogue() parses the text; readCatalogue()
 * then walks the top-level members and hands the objects to their readers. Failures take two
 * routes: undecodable bus records and broken rules come back as Result errors, while field()
 * throws on a member of the wrong type. parseCatalogue() joins both into one Result, so the
 * readers must run beneath it.
 */
#include "demod/catalogue.hpp"

#include <format>
#include <nlohmann/json.hpp>
#include <set>

#include "demod/files.hpp"
#include "demod/image_names.hpp"
#include "storeapi/records_json.hpp"

namespace store::demod {
namespace {

using Json = nlohmann::json;

// A member holding one of the bus's records, read by the bus's own decoder.
template <class T>
Result<T> record(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return T{};
    // The decoder takes text, so the member is written out and parsed again. A failure comes back
    // as an error carrying the key, not as an exception.
    auto value = DecodeJSON<T>(it->dump());
    if (!value) return std::unexpected(Error::wrap(key, std::move(value.error())));
    return value;
}

// A member of one of the catalogue's own objects; absent or null gives the
// fallback, a member of the wrong type throws (caught in parseCatalogue).
template <class T>
T field(const Json& object, std::string_view key, T fallback = {}) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return it->get<T>();
}

Result<Offer> readOffer(const Json& object) {
    Offer offer;
    offer.backend = field<std::string>(object, "backend");
    offer.id = field<std::string>(object, "id");
    // Backend and id together name a package, as checkUnique() relies on, so neither may be empty.
    if (offer.backend.empty() || offer.id.empty()) return fail("an offer needs a backend and an id");
    offer.version = field<std::string>(object, "version");
    offer.remote = field<std::string>(object, "remote");
    offer.size = field<std::int64_t>(object, "size");
    offer.installedSize = field<std::int64_t>(object, "installed_size");
    offer.failure = field<std::string>(object, "fails");
    offer.licenseRequired = field<bool>(object, "license_required");
    offer.container = field<std::string>(object, "container");
    // The member is read twice: here as bus records, and below as raw JSON for the extra "fails"
    // text, which is kept by add-on id.
    auto addons = record<std::vector<AddonSummary>>(object, "addons");
    if (!addons) return std::unexpected(addons.error());
    offer.addons = std::move(*addons);
    for (const auto& addon : field<Json>(object, "addons", Json::array())) {
        if (auto failure = field<std::string>(addon, "fails"); !failure.empty()) {
            offer.addonFailures.emplace(field<std::string>(addon, "id"), std::move(failure));
        }
    }
    // Without the member, addonCount keeps its default. A null member counts as present and
    // assigns 0.
    if (object.contains("addon_count")) offer.addonCount = field<std::int64_t>(object, "addon_count");
    return offer;
}

// A screenshot is its caption, or an object that also says how it is served.
Shot readShot(const Json& item) {
    if (item.is_string()) return Shot{.caption = item.get<std::string>()};
    return Shot{.caption = field<std::string>(item, "caption"),
                .full = field<bool>(item, "full", true),
                .thumbnail = field<bool>(item, "thumbnail", true),
                .missing = field<bool>(item, "missing"),
                .delayMs = field<int>(item, "delay_ms")};
}

// Icons are drawn for every app, but some apps name them differently so that
// clients meet every form: an icon name, a file:// path, or addresses by size.
void fillIcons(App& app, const Json& object, const ImageLocations& images) {
    // icon_name wins over icon_file; with neither, the app gets one address per size.
    Package& package = app.package;
    if (auto name = field<std::string>(object, "icon_name"); !name.empty()) {
        package.IconURL = name;
    } else if (field<bool>(object, "icon_file")) {
        package.IconURL = "file://" + images.directory + "/" + iconPath(app.key, IconSizes.back());
    } else {
        // IconURLs is sorted by size, so its last entry, which becomes IconURL, is the largest.
        for (int size : IconSizes) package.IconURLs[size] = images.httpBase + iconPath(app.key, size);
        package.IconURL = package.IconURLs.rbegin()->second;
    }
}

void fillScreenshots(App& app, const ImageLocations& images) {
    auto& shots = app.package.AppStream->Screenshots;
    // Screenshots the decoder may have read are dropped; the list is rebuilt from app.screenshots
    // alone.
    shots.clear();
    // Screenshot numbers in the paths start at 1, hence the step back by one for the index.
    for (std::size_t number = 1; number <= app.screenshots.size(); ++number) {
        const Shot& shot = app.screenshots[number - 1];
        // The image server reads the delay from the address.
        std::string late = shot.delayMs > 0 ? std::format("?delay={}", shot.delayMs) : "";
        // A shot with a delay of 250 gets "?delay=250" after its path; with 0 nothing is added.
        auto address = [&](std::string path) { return images.httpBase + path + late; };
        // A missing shot still has addresses, the same one for picture and thumbnail. Switching
        // off full or thumbnail is different: that address is then empty.
        std::string full = shot.missing ? missingScreenshotPath(app.key, number) : screenshotPath(app.key, number);
        std::string small = shot.missing ? missingScreenshotPath(app.key, number) : thumbnailPath(app.key, number);
        shots.push_back({.URL = shot.full ? address(full) : "",
                         .Thumbnail = shot.thumbnail ? address(small) : "",
                         .Caption = shot.caption});
    }
}

std::string joinParagraphs(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const auto& paragraph : paragraphs) {
        // The blank line goes in only once there is text, so none is put before the first
        // paragraph.
        if (!text.empty()) text += "\n\n";
        text += paragraph;
    }
    return text;
}

Result<App> readApp(const Json& object, const ImageLocations& images) {
    App app;
    app.key = field<std::string>(object, "key");
    // The key becomes part of image paths and addresses, so it is checked before anything is built
    // from it.
    if (!isImageKey(app.key))
        return fail(std::format("key \"{}\" is not lower-case letters, digits and hyphens", app.key));
    // The whole object is decoded as a Package; the catalogue's own members, such as key and
    // offers, sit in the same object and are read with field().
    auto package = DecodeJSON<Package>(object.dump());
    if (!package) return std::unexpected(package.error());
    app.package = std::move(*package);
    // fillScreenshots() and the description below dereference AppStream, so it has to exist until
    // they are done. without_appstream drops it only afterwards, which leaves a description joined
    // from its paragraphs in place.
    if (!app.package.AppStream) app.package.AppStream.emplace();
    if (app.package.AppID.empty() || app.package.Name.empty()) return fail("an app needs an app_id and a name");

    app.color = field<std::string>(object, "color", "#3584e4");
    for (const auto& item : field<Json>(object, "screenshots", Json::array())) {
        app.screenshots.push_back(readShot(item));
    }
    fillIcons(app, object, images);
    fillScreenshots(app, images);
    if (app.package.Description.empty()) app.package.Description = joinParagraphs(app.package.AppStream->Paragraphs);
    // An app_id of org.example.Ink without desktop IDs gets org.example.Ink.desktop.
    if (app.package.DesktopIDs.empty()) app.package.DesktopIDs.push_back(app.package.AppID + ".desktop");
    // Some packages come without any catalogue metadata at all.
    if (field<bool>(object, "without_appstream")) app.package.AppStream.reset();

    for (const auto& item : field<Json>(object, "offers", Json::array())) {
        auto offer = readOffer(item);
        if (!offer) return std::unexpected(Error::wrap("offers", std::move(offer.error())));
        app.offers.push_back(std::move(*offer));
    }
    if (app.offers.empty()) return fail("an app needs at least one offer");
    return app;
}

Result<ScopeDefaults> readScope(const Json& object) {
    ScopeDefaults defaults;
    // An absent record gives a default value, so an empty object is a valid scope; a record that
    // is there but can't be decoded fails the whole scope.
    auto settings = record<DaemonSettings>(object, "settings");
    if (!settings) return std::unexpected(settings.error());
    auto priority = record<Priority>(object, "priority");
    if (!priority) return std::unexpected(priority.error());
    auto repositories = record<std::vector<Repository>>(object, "repositories");
    if (!repositories) return std::unexpected(repositories.error());
    auto installed = record<std::vector<InstalledPackage>>(object, "installed");
    if (!installed) return std::unexpected(installed.error());
    defaults.settings = std::move(*settings);
    defaults.priority = std::move(*priority);
    defaults.systemOverride = field<bool>(object, "system_override");
    defaults.repositories = std::move(*repositories);
    defaults.installed = std::move(*installed);
    return defaults;
}

Result<OSCatalogue> readOS(const Json& object) {
    OSCatalogue os;
    auto status = record<OSStatus>(object, "status");
    if (!status) return std::unexpected(status.error());
    os.status = std::move(*status);
    // An absent member becomes an empty string, and a document without channels gives no releases.
    for (const auto& item : field<Json>(object, "channels", Json::array())) {
        os.releases.push_back({.channel = field<std::string>(item, "channel"),
                               .image = field<std::string>(item, "image"),
                               .version = field<std::string>(item, "version"),
                               .digest = field<std::string>(item, "digest")});
    }
    return os;
}

// Every package must be named once, so that an ID and a backend find one thing.
Status checkUnique(const std::vector<App>& apps) {
    // Offers and add-ons of all apps share this one set. The same id under two backends passes,
    // but an add-on with the id of an offer from the same backend fails.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& app : apps) {
        for (const auto& offer : app.offers) {
            if (!seen.emplace(offer.backend, offer.id).second) {
                return fail(std::format("{} package \"{}\" is listed twice", offer.backend, offer.id));
            }
            for (const auto& addon : offer.addons) {
                if (!seen.emplace(offer.backend, addon.ID).second) {
                    return fail(std::format("{} add-on \"{}\" is listed twice", offer.backend, addon.ID));
                }
            }
        }
    }
    return {};
}

Result<Catalogue> readCatalogue(const Json& document, const ImageLocations& images) {
    Catalogue catalogue;
    catalogue.launcherPrecedence = field<std::vector<std::string>>(document, "launcher_precedence");
    catalogue.mainCategories = field<std::vector<std::string>>(document, "main_categories");
    for (const auto& item : field<Json>(document, "backends", Json::array())) {
        // A backend counts as available unless the document says otherwise.
        catalogue.backends.push_back({.backend = field<std::string>(item, "backend"),
                                      .version = field<std::string>(item, "version"),
                                      .scopes = field<std::vector<std::string>>(item, "scopes"),
                                      .available = field<bool>(item, "available", true)});
    }
    for (std::string_view scope : {ScopeSystem, ScopeUser}) {
        auto scopes = field<Json>(document, "scopes", Json::object());
        // A scope the document leaves out is read as an empty object, so both scopes get an entry
        // and a lookup finds defaults.
        auto defaults = readScope(field<Json>(scopes, scope, Json::object()));
        if (!defaults) return std::unexpected(Error::wrap(std::format("scope {}", scope), std::move(defaults.error())));
        catalogue.scopes.emplace(scope, std::move(*defaults));
    }
    auto os = readOS(field<Json>(document, "os", Json::object()));
    if (!os) return std::unexpected(Error::wrap("os", std::move(os.error())));
    catalogue.os = std::move(*os);

    for (const auto& item : field<Json>(document, "apps", Json::array())) {
        auto app = readApp(item, images);
        if (!app) {
            // app holds no value here, so the name for the message comes from the raw JSON: the
            // key, or the name when there is no key.
            auto name = field<std::string>(item, "key", field<std::string>(item, "name"));
            return std::unexpected(Error::wrap(std::format("app \"{}\"", name), std::move(app.error())));
        }
        catalogue.apps.push_back(std::move(*app));
    }
    // Runs on the full list, since two different apps may name the same package.
    if (auto unique = checkUnique(catalogue.apps); !unique) return std::unexpected(unique.error());
    return catalogue;
}

}  // namespace

Result<Catalogue> parseCatalogue(std::string_view text, const ImageLocations& images) {
    try {
        // Json::parse and field() both throw types derived from Json::exception, so the catch
        // below covers malformed or empty text as well as members of the wrong type.
        auto catalogue = readCatalogue(Json::parse(text), images);
        if (!catalogue) return std::unexpected(Error::wrap("catalogue", std::move(catalogue.error())));
        return catalogue;
    } catch (const Json::exception& e) {
        return std::unexpected(Error::wrap("catalogue", Error(e.what())));
    }
}

Result<Catalogue> loadCatalogue(const std::string& path, const ImageLocations& images) {
    auto text = readTextFile(path);
    if (!text) return std::unexpected(Error::wrap("catalogue", std::move(text.error())));
    // Passed on as it is, because parseCatalogue() has already wrapped its errors with
    // "catalogue".
    return parseCatalogue(*text, images);
}

}  // namespace store::demod
