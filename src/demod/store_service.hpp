#pragma once

// The behaviour behind one store daemon's bus methods, one member per method:
// queries answer with the JSON the clients read, operations check the request,
// start an operation and answer with its ID, and settings, priority,
// repositories and the token are replaced and saved. Refusals are errors whose
// text the client shows.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/error.hpp"
#include "base/log.hpp"
#include "demod/catalogue.hpp"
#include "demod/desktop_entries.hpp"
#include "demod/inventory.hpp"
#include "demod/operations.hpp"
#include "demod/package_index.hpp"
#include "demod/state_store.hpp"

namespace store::demod {

class StoreService {
public:
    StoreService(const Catalogue& catalogue, Scope scope, const StateStore& store, OperationRunner& runner,
                 std::shared_ptr<Logger> logger);

    Result<std::string> Search(const std::string& text) const;
    Result<std::string> SearchByCategory(const std::string& category) const;
    Result<std::string> GetDetails(const std::string& id, const Backend& backend) const;
    Result<std::string> ListAddons(const std::string& id, const Backend& backend) const;
    Result<std::string> Install(const std::string& id, const Backend& backend);
    Result<std::string> InstallFlatpakref(const std::string& text);
    Result<std::string> Uninstall(const std::string& id, const Backend& backend);
    Result<std::string> CheckUpdates() const;
    Result<std::string> ApplyUpdate(const std::string& id, const Backend& backend);
    Result<std::string> ApplyAllUpdates();
    Result<std::string> ListInstalled() const;
    Result<std::string> ListEntryDuplicates() const;
    Result<std::string> ListBackends() const;
    Result<std::string> ListCategories() const;
    Result<std::string> ListRepositories(const Backend& backend) const;
    Result<bool> AddRepository(const Backend& backend, const std::string& name, const std::string& url);
    Result<bool> RemoveRepository(const Backend& backend, const std::string& id);
    Status Clean();
    Result<std::string> GetPriority() const;
    Status SetPriority(const std::string& document);
    Result<std::string> GetDaemonSettings() const;
    Status SetDaemonSettings(const std::string& document);
    Status SetAppImageGitHubToken(const std::string& token);
    Status AcceptNixLicense(const std::string& packages);

    // How many installed packages have an update, as a poller announces.
    std::uint32_t pendingUpdates() const;

    // From now on entries holds a desktop entry for each installed app.
    void keepDesktopEntries(const DesktopEntries& entries);

private:
    Inventory inventory() const { return Inventory(catalogue_, index_, scope_, state_); }
    // A backend operations may use: served by this daemon and switched on.
    Status usableBackend(const Backend& backend) const;
    // A package of a served backend.
    Result<Target> known(const std::string& id, const Backend& backend) const;
    // A package an operation may start on.
    Result<Target> operable(const std::string& id, const Backend& backend) const;
    InstalledPackage recordFor(const Target& target) const;
    Result<std::string> beginInstall(InstalledPackage record, std::optional<Target> target);
    // Starts an operation on the packages of keys (backend "|" ID), refused
    // while another one runs on any of them; what names them in messages.
    Result<std::string> start(std::vector<std::string> keys, const std::string& what, std::vector<Step> steps,
                              std::function<Outcome()> finish);
    // Changes the installed packages and saves them; the outcome tells
    // whether the number of pending updates changed.
    Outcome changeInstalled(const std::function<void(std::vector<InstalledPackage>&)>& change);

    const Catalogue& catalogue_;
    PackageIndex index_;
    Scope scope_;
    const StateStore& store_;
    const ScopeDefaults& defaults_;
    DaemonState state_;
    OperationRunner& runner_;
    std::shared_ptr<Logger> logger_;
    // Packages with an operation running, as backend "|" ID.
    std::set<std::string> busy_;
    const DesktopEntries* entries_ = nullptr;
};

}  // namespace store::demod
