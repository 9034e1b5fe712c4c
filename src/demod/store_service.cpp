/*
 * Joins the fixed catalogue with the changing state loaded from the store. List and search queries
 * encode what an Inventory over both answers; changes edit the state in memory first and then save
 * the part they touched. Installs, removals and updates all go through start(), which claims their
 * busy keys, gives the runner the steps and a finish callback, and frees the keys once that
 * callback has done its work. Callbacks that alter packages use changeInstalled, so saving,
 * desktop entries and the update count stay in step. The callbacks hold this, so the service must
 * outlive its operations.
 */
#include "demod/store_service.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <format>
#include <optional>

#include "storeapi/flatpakref.hpp"
#include "storeapi/records_json.hpp"

namespace store::demod {
namespace {

std::string busyKey(std::string_view backend, std::string_view id) {
    return std::format("{}|{}", backend, id);
}

Timestamp now() {
    return Timestamp{.Seconds = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    // The separator depends on the text so far, not on the position: "a" and "b" give "a, b",
    // while an empty first item leaves no leading comma.
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

bool hasControl(std::string_view text) {
    // Without the cast, the bytes of non-ASCII UTF-8 would be negative where char is signed and
    // would count as control characters.
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// What a backend tool would misread: an option, a control character, an
// address it does not fetch from. apt's "URI suite component..." form
// passes, as only its first word is the address.
std::optional<std::string> repositoryRefusal(std::string_view name, std::string_view url) {
    // The whole url is checked here, including what follows the first space; only the scheme check
    // below narrows it to the first word.
    for (auto [what, text] : {std::pair{"name", name}, std::pair{"address", url}}) {
        if (hasControl(text)) return std::format("the repository {} contains a control character", what);
        if (text.starts_with('-')) return std::format("the repository {} starts with \"-\"", what);
    }
    // With no space, find gives npos and substr keeps the whole text. A leading space leaves an
    // empty address, which is refused below for having no scheme.
    std::string_view address = url.substr(0, url.find(' '));
    auto end = address.find("://");
    std::string scheme(address.substr(0, end));
    std::ranges::transform(scheme, scheme.begin(), [](char c) { return g_ascii_tolower(c); });
    bool allowed = scheme == "https" || scheme == "http" || scheme == "file" || scheme == "oci";
    if (end == std::string_view::npos || end + 3 == address.size() || !allowed) {
        return std::format("the repository address {} has no https, http, file or oci scheme", address);
    }
    return std::nullopt;
}

// What an install of the target fails with; empty when it works.
std::string installFailure(const std::optional<Target>& target) {
    // An app known only from a flatpakref has no target, and so no failure to look up.
    if (!target) return "";
    if (target->addon == nullptr) return target->offer->failure;
    // An add-on fails only by its own entry; the failure of the offer it belongs to does not count
    // for it.
    const auto& failures = target->offer->addonFailures;
    auto found = failures.find(target->addon->ID);
    return found != failures.end() ? found->second : "";
}

}  // namespace

// Members are initialised in the order the header declares them, and that order matters: defaults_
// looks up scope_, and state_ is loaded with defaults_. The catalogue, store and runner are held
// by reference and must outlive the service.
StoreService::StoreService(const Catalogue& catalogue, Scope scope, const StateStore& store, OperationRunner& runner,
                           std::shared_ptr<Logger> logger)
    : catalogue_(catalogue),
      index_(catalogue),
      scope_(std::move(scope)),
      store_(store),
      defaults_(catalogue.scopes.at(scope_)),
      state_(store.load(defaults_)),
      runner_(runner),
      logger_(std::move(logger)) {}

Result<std::string> StoreService::Search(const std::string& text) const {
    return EncodeJSON(inventory().search(text));
}

Result<std::string> StoreService::SearchByCategory(const std::string& category) const {
    return EncodeJSON(inventory().byCategory(category));
}

Result<std::string> StoreService::GetDetails(const std::string& id, const Backend& backend) const {
    // Uses known rather than operable, so the details of a package stay readable while its backend
    // is switched off.
    auto target = known(id, backend);
    if (!target) return std::unexpected(target.error());
    return EncodeJSON(inventory().details(*target));
}

Result<std::string> StoreService::ListAddons(const std::string& id, const Backend& backend) const {
    auto target = known(id, backend);
    if (!target) return std::unexpected(target.error());
    return EncodeJSON(inventory().addons(*target));
}

Result<std::string> StoreService::Install(const std::string& id, const Backend& backend) {
    auto target = operable(id, backend);
    if (!target) return std::unexpected(target.error());
    return beginInstall(recordFor(*target), *target);
}

Result<std::string> StoreService::InstallFlatpakref(const std::string& text) {
    auto ref = ParseFlatpakRef(text);
    if (!ref) return std::unexpected(Error::wrap("invalid flatpakref", std::move(ref.error())));
    // The catalogue is asked first, so that an app it knows gets its catalogue name and version
    // and goes through the licence and failure checks.
    auto target = operable(ref->Name, "flatpak");
    if (target) return beginInstall(recordFor(*target), *target);
    // operable fails both for an unusable backend and for an unknown package. Checking the backend
    // again tells the two apart: only the unknown package goes on.
    if (auto usable = usableBackend("flatpak"); !usable) return std::unexpected(usable.error());
    // An app the catalogue does not know is installed as the file describes it.
    InstalledPackage record;
    record.ID = ref->Name;
    record.Name = ref->Title;
    record.Backend = "flatpak";
    record.AppID = ref->Name;
    record.Version = ref->Branch;
    record.Scope = scope_;
    // Without a target, beginInstall skips the licence and failure checks but still refuses an app
    // that is already installed.
    return beginInstall(std::move(record), std::nullopt);
}

Result<std::string> StoreService::Uninstall(const std::string& id, const Backend& backend) {
    // What counts here is the installed record, not usableBackend, so a backend being switched off
    // is no reason by itself to refuse a removal.
    const InstalledPackage* record = inventory().installedRecord(id, backend);
    if (record == nullptr) return fail(std::format("{} is not installed", id));
    auto target = inventory().find(id, backend);
    // An app installed from a flatpakref may have no catalogue entry, so the name then comes from
    // its record.
    std::string name = target ? target->name() : record->Name;
    // Removing an app removes its add-ons with it.
    std::vector<std::string> removed{id};
    if (target && target->addon == nullptr) {
        for (const auto& addon : target->offer->addons) removed.push_back(addon.ID);
    }
    // The callback takes copies of the backend and the IDs, as it may run after this call has
    // returned. IDs in the list that are not installed simply match nothing.
    return start({busyKey(backend, id)}, name, {{0.3, "Removing " + name}, {0.8, "Cleaning up"}},
                 [this, backend, removed] {
                     return changeInstalled([&](std::vector<InstalledPackage>& installed) {
                         std::erase_if(installed, [&](const InstalledPackage& each) {
                             return each.Backend == backend && std::ranges::find(removed, each.ID) != removed.end();
                         });
                     });
                 });
}

Result<std::string> StoreService::CheckUpdates() const {
    return EncodeJSON(inventory().updates());
}

Result<std::string> StoreService::ApplyUpdate(const std::string& id, const Backend& backend) {
    auto target = operable(id, backend);
    if (!target) return std::unexpected(target.error());
    const InstalledPackage* record = inventory().installedRecord(target->id(), backend);
    // Versions are compared only for equality, so any catalogue version that differs from the
    // installed one can be applied, even a lower one.
    if (record == nullptr || record->Version == target->version()) return fail(std::format("no update for {}", id));
    const std::string& name = target->name();
    std::vector<Step> steps{{0.2, std::format("Downloading {} {}", name, target->version())},
                            {0.6, "Updating " + name}};
    // A known failure is not refused here: the operation starts, runs the two steps above and then
    // ends unsuccessfully, without the "Finishing" step and without touching the installed
    // packages.
    if (target->addon == nullptr && !target->offer->failure.empty()) {
        return start({busyKey(backend, target->id())}, name, std::move(steps),
                     [message = target->offer->failure] { return Outcome{.success = false, .message = message}; });
    }
    steps.push_back({0.9, "Finishing"});
    return start({busyKey(backend, target->id())}, name, std::move(steps),
                 [this, id = target->id(), backend, version = target->version()] {
                     return changeInstalled([&](std::vector<InstalledPackage>& installed) {
                         for (auto& each : installed) {
                             if (each.ID == id && each.Backend == backend) each.Version = version;
                         }
                     });
                 });
}

Result<std::string> StoreService::ApplyAllUpdates() {
    auto updates = inventory().updates();
    // Having nothing to do still gives the client an operation ID. With no keys, start cannot
    // refuse it.
    if (updates.empty()) return start({}, "all updates", {{0.5, "Everything is up to date"}}, [] { return Outcome{}; });
    std::vector<std::string> keys;
    std::vector<Step> steps;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        keys.push_back(busyKey(updates[i].Backend, updates[i].PackageID));
        // Each update reports the middle of its share, so progress stays between 0 and 1: four
        // updates give 0.125, 0.375, 0.625 and 0.875.
        double progress = (static_cast<double>(i) + 0.5) / static_cast<double>(updates.size());
        steps.push_back({progress, std::format("Updating {} ({} of {})", updates[i].Name, i + 1, updates.size())});
    }
    // The keys of all updates are claimed together, so one package that is busy refuses the whole
    // batch. The list is copied into the callback, which applies the versions found now.
    return start(std::move(keys), "all updates", std::move(steps), [this, updates] {
        std::vector<std::string> failed;
        // One changeInstalled call covers the batch, so there is one save and one comparison of
        // the update count. It runs the change before it returns, so failed is filled by the time
        // it is read.
        Outcome outcome = changeInstalled([&](std::vector<InstalledPackage>& installed) {
            for (const auto& update : updates) {
                auto target = inventory().find(update.PackageID, update.Backend);
                if (target && target->addon == nullptr && !target->offer->failure.empty()) {
                    failed.push_back(update.Name);
                    // A failing package does not stop the rest. If the second of three fails, the
                    // first and third are still updated and the message names only the second.
                    continue;
                }
                for (auto& each : installed) {
                    if (each.ID == update.PackageID && each.Backend == update.Backend) each.Version = update.NewVersion;
                }
            }
        });
        if (!failed.empty()) {
            // Only success and message are overwritten; the new update count from changeInstalled
            // is kept, as some packages may have changed.
            outcome.success = false;
            outcome.message = "could not update " + joined(failed);
        }
        return outcome;
    });
}

Result<std::string> StoreService::ListInstalled() const {
    return EncodeJSON(inventory().installed());
}

Result<std::string> StoreService::ListEntryDuplicates() const {
    return EncodeJSON(inventory().duplicates());
}

Result<std::string> StoreService::ListBackends() const {
    return EncodeJSON(inventory().backends());
}

Result<std::string> StoreService::ListCategories() const {
    return EncodeJSON(inventory().categories());
}

Result<std::string> StoreService::ListRepositories(const Backend& backend) const {
    return EncodeJSON(inventory().repositories(backend));
}

Result<bool> StoreService::AddRepository(const Backend& backend, const std::string& name, const std::string& url) {
    if (!inventory().serves(backend)) return fail(std::format("{} is not a backend of the {} daemon", backend, scope_));
    if (name.empty()) return fail("the repository needs a name");
    if (url.empty()) return fail("the repository needs an address");
    if (auto refusal = repositoryRefusal(name, url)) return fail(*refusal);
    std::string id;
    // Works byte by byte: "My Repo 2" becomes "my-repo-2", and a non-ASCII character gives one
    // dash for each of its UTF-8 bytes. Different names can share an ID, as "a b" and "a-b" do,
    // and the second then counts as existing.
    for (char c : name) id += g_ascii_isalnum(c) ? g_ascii_tolower(c) : '-';
    bool exists = std::ranges::any_of(state_.repositories, [&](const Repository& each) {
        return each.Backend == backend && (each.ID == id || each.URL == url);
    });
    // A repository that is already there is not an error: false tells the caller that nothing
    // changed, and nothing is saved.
    if (exists) return false;
    state_.repositories.push_back(
        {.ID = id, .Name = name, .URL = url, .Backend = backend, .Scope = scope_, .Enabled = true});
    store_.saveRepositories(state_.repositories);
    logger_->info("repository added", {{"backend", backend}, {"repository", id}});
    return true;
}

Result<bool> StoreService::RemoveRepository(const Backend& backend, const std::string& id) {
    auto removed = std::erase_if(state_.repositories,
                                 [&](const Repository& each) { return each.Backend == backend && each.ID == id; });
    // An unknown ID and an unknown backend both end here, with nothing saved.
    if (removed == 0) return false;
    store_.saveRepositories(state_.repositories);
    logger_->info("repository removed", {{"backend", backend}, {"repository", id}});
    return true;
}

Status StoreService::Clean() {
    logger_->info("caches cleaned",
                  {{"scope", scope_}, {"keep_history_days", std::to_string(state_.settings.Backend.Nix.KeepHistoryDays)}});
    return {};
}

Result<std::string> StoreService::GetPriority() const {
    EffectivePriority effective;
    // Copies only the Priority part of the answer; the two fields set next are worked out for each
    // call and are not part of the stored priority.
    static_cast<Priority&>(effective) = state_.priority;
    effective.SystemOverride = defaults_.systemOverride;
    // SetPriority sets hasUserPriority in whatever scope the daemon runs, so the scope is tested
    // here to report a user file only for the user daemon.
    effective.HasUserFile = scope_ == ScopeUser && state_.hasUserPriority;
    return EncodeJSON(effective);
}

Status StoreService::SetPriority(const std::string& document) {
    // Decoded in full before the state is touched, so an invalid document leaves the old priority
    // in force.
    auto priority = DecodeJSON<Priority>(document);
    if (!priority) return std::unexpected(Error::wrap("invalid priority document", std::move(priority.error())));
    state_.priority = std::move(*priority);
    state_.hasUserPriority = true;
    store_.savePriority(state_.priority);
    return {};
}

Result<std::string> StoreService::GetDaemonSettings() const {
    // The token flag is filled in on a copy, so it stays out of state_.settings, which is what
    // gets saved.
    DaemonSettings settings = state_.settings;
    settings.Backend.AppImage.HasGitHubToken = !state_.gitHubToken.empty();
    return EncodeJSON(settings);
}

Status StoreService::SetDaemonSettings(const std::string& document) {
    auto settings = DecodeJSON<DaemonSettings>(document);
    if (!settings) return std::unexpected(Error::wrap("invalid settings document", std::move(settings.error())));
    // This replaces the settings as a whole, including the Nix licences that AcceptNixLicense
    // collects, so a client has to send back what it wants to keep.
    state_.settings = std::move(*settings);
    // Whether a token is held is the daemon's to say, not the document's.
    state_.settings.Backend.AppImage.HasGitHubToken = false;
    store_.saveSettings(state_.settings);
    return {};
}

Status StoreService::SetAppImageGitHubToken(const std::string& token) {
    // An empty token takes the old one away, and GetDaemonSettings then reports that none is held.
    state_.gitHubToken = token;
    store_.saveGitHubToken(token);
    logger_->info("github token replaced", {{"has_github_token", !token.empty()}});
    return {};
}

Status StoreService::AcceptNixLicense(const std::string& packages) {
    auto names = DecodeJSON<std::vector<std::string>>(packages);
    if (!names) return std::unexpected(Error::wrap("invalid package list", std::move(names.error())));
    auto& accepted = state_.settings.Backend.Nix.AcceptLicense;
    for (const auto& name : *names) {
        // Searches the list as it grows, so repeats within one request are dropped too: with "a"
        // accepted, a request for "a", "b", "b" adds a single "b".
        if (std::ranges::find(accepted, name) == accepted.end()) accepted.push_back(name);
    }
    store_.saveSettings(state_.settings);
    logger_->info("licences accepted", {{"packages", joined(*names)}});
    return {};
}

void StoreService::keepDesktopEntries(const DesktopEntries& entries) {
    // Only the address is kept, so entries must outlive the service's use of it. The sync right
    // away covers apps installed before this call; later ones are covered by changeInstalled.
    entries_ = &entries;
    entries_->sync(inventory().launchers());
}

Status StoreService::usableBackend(const Backend& backend) const {
    if (!inventory().serves(backend)) return fail(std::format("{} is not a backend of the {} daemon", backend, scope_));
    if (inventory().disabled(backend)) return fail(std::format("{} is switched off in the settings", backend));
    return {};
}

Result<Target> StoreService::known(const std::string& id, const Backend& backend) const {
    if (!inventory().serves(backend)) return fail(std::format("{} is not a backend of the {} daemon", backend, scope_));
    auto target = inventory().find(id, backend);
    if (!target) return fail(std::format("no package {} in {}", id, backend));
    return *target;
}

Result<Target> StoreService::operable(const std::string& id, const Backend& backend) const {
    if (auto usable = usableBackend(backend); !usable) return std::unexpected(usable.error());
    return known(id, backend);
}

// Builds the record an install will store. An add-on's record has no app ID or container ID, and
// the install time is left for beginInstall to set when the operation finishes.
InstalledPackage StoreService::recordFor(const Target& target) const {
    InstalledPackage record;
    record.ID = target.id();
    record.Name = target.name();
    record.Backend = target.offer->backend;
    record.Version = target.version();
    record.Scope = scope_;
    if (target.addon == nullptr) {
        record.AppID = target.app->package.AppID;
        record.ContainerID = target.offer->container;
    }
    return record;
}

Result<std::string> StoreService::beginInstall(InstalledPackage record, std::optional<Target> target) {
    // Being installed already is refused at once with an error. A missing licence or a known
    // failure, in contrast, starts an operation that ends unsuccessfully, so the client learns of
    // it through the outcome.
    if (inventory().installedRecord(record.ID, record.Backend) != nullptr) {
        return fail(std::format("{} is already installed", record.Name));
    }
    // Name and key are copied out because record is moved into the callback below.
    const std::string name = record.Name;
    std::string key = busyKey(record.Backend, record.ID);
    // Null for add-ons and for apps without a catalogue entry, which therefore skip the licence
    // check.
    const Offer* offer = target && target->addon == nullptr ? target->offer : nullptr;
    // Comes before the failure check, so an offer with both reports the licence first and its
    // failure only once the licence is accepted.
    if (offer != nullptr && offer->licenseRequired && !inventory().licenseAccepted(offer->id)) {
        return start({key}, name, {{0.1, "Checking the licence of " + name}},
                     [id = offer->id, backend = offer->backend] {
                         return Outcome{.success = false,
                                        .message = std::format("the licence of {} has not been accepted", id),
                                        .licensePackages = {id},
                                        .licenseBackend = backend};
                     });
    }
    if (std::string failure = installFailure(target); !failure.empty()) {
        return start({key}, name, {{0.1, "Resolving " + name}, {0.4, "Downloading " + name}},
                     [message = std::move(failure)] { return Outcome{.success = false, .message = message}; });
    }
    std::vector<Step> steps{
        {0.1, "Resolving " + name}, {0.35, "Downloading " + name}, {0.7, "Installing " + name}, {0.95, "Finishing"}};
    return start({key}, name, std::move(steps), [this, record = std::move(record)] {
        return changeInstalled([&](std::vector<InstalledPackage>& installed) {
            // The captured record is const inside the callback, so the time is set on the copy in
            // the list. It is the moment the install finishes, not the moment it was asked for.
            installed.push_back(record);
            installed.back().InstalledAt = now();
        });
    });
}

Result<std::string> StoreService::start(std::vector<std::string> keys, const std::string& what, std::vector<Step> steps,
                                        std::function<Outcome()> finish) {
    // All keys are checked before any is claimed, so a refusal leaves busy_ as it was.
    for (const auto& key : keys) {
        if (busy_.contains(key)) return fail(std::format("another operation is running for {}", what));
    }
    busy_.insert(keys.begin(), keys.end());
    // The callback logs the operation's ID, which is known only once runner_.start returns. The
    // shared string is captured empty and filled by the assignment below.
    auto id = std::make_shared<std::string>();
    *id = runner_.start({.steps = std::move(steps), .finish = [this, keys, what, id, finish = std::move(finish)] {
                             // The work runs before the keys are freed, so no other operation can
                             // claim these packages while their change is still being made.
                             Outcome outcome = finish();
                             for (const auto& key : keys) busy_.erase(key);
                             logger_->info(
                                 "operation finished",
                                 {{"operation", *id}, {"success", outcome.success}, {"message", outcome.message}});
                             return outcome;
                         }});
    logger_->info("operation started", {{"operation", *id}, {"package", what}});
    return *id;
}

std::uint32_t StoreService::pendingUpdates() const {
    return static_cast<std::uint32_t>(inventory().updates().size());
}

Outcome StoreService::changeInstalled(const std::function<void(std::vector<InstalledPackage>&)>& change) {
    // Counted before the change, for the comparison below; the change has to come next because
    // saving, launchers and the second count all read the changed state.
    std::size_t before = inventory().updates().size();
    change(state_.installed);
    store_.saveInstalled(state_.installed);
    // Null until keepDesktopEntries is called; until then no desktop entries are written from
    // here.
    if (entries_ != nullptr) entries_->sync(inventory().launchers());
    std::size_t after = inventory().updates().size();
    Outcome outcome;
    // Set only when the number differs: updating one of three pending packages gives 2, while
    // installing a package that has no update leaves the field unset.
    if (after != before) outcome.updatesAvailable = static_cast<std::uint32_t>(after);
    return outcome;
}

}  // namespace store::demod
