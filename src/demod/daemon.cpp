#include "demod/daemon.hpp"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <format>

#include "demod/bus_objects.hpp"

namespace store::demod {
namespace {

// The time between an operation's steps at speed 1: an install takes about two seconds.
constexpr double StepMilliseconds = 500;

// An interface's object path is its name with slashes: /io/marrowdale/Store/System/OS.
std::string pathOf(std::string_view interface) {
    std::string path = "/" + std::string(interface);
    std::ranges::replace(path, '.', '/');
    return path;
}

}  // namespace

// The daemon lives on the heap from the start because the name callbacks keep a plain pointer to
// it. When run fails, the half-built daemon is destroyed here and only the error comes back.
Result<std::unique_ptr<Daemon>> Daemon::start(DaemonOptions options, std::shared_ptr<Logger> logger, OnFatal onFatal) {
    std::unique_ptr<Daemon> daemon(new Daemon(std::move(options), std::move(logger), std::move(onFatal)));
    if (auto running = daemon->run(); !running) return std::unexpected(running.error());
    return daemon;
}

Daemon::Daemon(DaemonOptions options, std::shared_ptr<Logger> logger, OnFatal onFatal)
    : options_(std::move(options)), logger_(std::move(logger)), onFatal_(std::move(onFatal)) {}

Daemon::~Daemon() {
    if (announceSource_ != 0) g_source_remove(announceSource_);
    for (guint id : ownerIds_) g_bus_unown_name(id);
    if (options_.readyFd >= 0) close(options_.readyFd);
}

Status Daemon::run() {
    bool system = options_.role == ScopeSystem;
    auto interfaces = BusInterfaces::load();
    if (!interfaces) return std::unexpected(interfaces.error());
    interfaces_ = std::move(*interfaces);
    std::vector<GDBusInterfaceInfo*> served;
    for (auto name : system ? std::vector{SystemInterface, OSInterface, LoginInterface} : std::vector{UserInterface}) {
        served.push_back(interfaces_->find(name));
    }
    if (auto checked = options_.faults.check(served); !checked) return std::unexpected(checked.error());

    auto images = ImageServer::start(options_.imagesDir, logger_);
    if (!images) return std::unexpected(images.error());
    images_ = std::move(*images);
    ImageLocations locations{images_->baseURL(), options_.imagesDir};
    auto catalogue = loadCatalogue(options_.catalogue, locations);
    if (!catalogue) return std::unexpected(catalogue.error());
    addGeneratedApps(*catalogue, options_.generation, locations);
    catalogue_ = std::move(*catalogue);
    state_ = std::make_unique<StateStore>(options_.stateDir, logger_);
    if (auto prepared = state_->prepare(); !prepared) return prepared;
    if (!options_.callLog.empty()) {
        auto log = CallLog::open(options_.callLog, logger_);
        if (!log) return std::unexpected(log.error());
        callLog_ = std::move(*log);
    }

    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(system ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr) {
        Error failure(std::format("connecting to bus: {}", error->message));
        g_error_free(error);
        return std::unexpected(failure);
    }
    connection_ = GObjectPtr<GDBusConnection>::adopt(connection);
    // Losing the bus is reported through the lost names, not by exiting at once.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    if (auto exported = exportObjects(); !exported) return exported;

    logger_->info("daemon started", {{"role", options_.role},
                                     {"state_dir", options_.stateDir},
                                     {"images", images_->baseURL()},
                                     {"apps", catalogue_->apps.size()}});
    announceSource_ = g_unix_signal_add(SIGUSR1, onAnnounceUpdates, this);
    ownName(system ? "io.marrowdale.Store.System" : "io.marrowdale.Store.User");
    if (system) ownName(LoginService);
    return {};
}

Status Daemon::exportObjects() {
    // The speed multiplies the step, so a larger value is slower: 0.5 gives 250 ms and 2 gives
    // 1000 ms. The cast drops fractions, so 0.001 ends as 0 ms.
    auto step = std::chrono::milliseconds(static_cast<long>(StepMilliseconds * options_.speed));
    // IDs differ between runs, so a client never mistakes a new operation for an old one.
    std::string run = std::format("{:08x}", g_random_int());
    // The lambda refers to the slot, not to the object in it, because a runner is made before its
    // object: the object needs handlers, they need the service, and the service needs the runner.
    // The slot is a member of the daemon, so the reference stays valid, but it must be filled
    // before the first signal.
    auto emitOn = [](std::unique_ptr<ExportedObject>& object) {
        return [&object](const char* member, GVariant* args) { object->emit(member, args); };
    };
    auto exportOne = [&](std::unique_ptr<ExportedObject>& slot, std::string path, std::string_view interface,
                         ExportedObject::Handlers handlers) -> Status {
        auto object = ExportedObject::create(connection_.get(), std::move(path), interfaces_->find(interface),
                                             std::move(handlers), options_.faults, callLog_.get(), logger_);
        if (!object) return std::unexpected(object.error());
        slot = std::move(*object);
        return {};
    };

    std::string_view storeInterface = options_.role == ScopeSystem ? SystemInterface : UserInterface;
    storeRunner_ = std::make_unique<OperationRunner>(std::format("{}-{}", options_.role, run), step,
                                                     options_.faults.signals, emitOn(storeObject_));
    store_ = std::make_unique<StoreService>(*catalogue_, options_.role, *state_, *storeRunner_, logger_);
    if (!options_.desktopEntries.empty()) {
        desktopEntries_ = std::make_unique<DesktopEntries>(options_.desktopEntries, logger_);
        store_->keepDesktopEntries(*desktopEntries_);
    }
    if (auto done = exportOne(storeObject_, pathOf(storeInterface), storeInterface, storeHandlers(*store_)); !done) {
        return done;
    }
    // A user daemon is complete here; its OS and login members stay null.
    if (options_.role != ScopeSystem) return {};

    // With a run number of 42 this prefix is "os-0000002a", which keeps it apart from the store
    // runner's.
    osRunner_ =
        std::make_unique<OperationRunner>(std::format("os-{}", run), step, options_.faults.signals, emitOn(osObject_));
    os_ = std::make_unique<OSImage>(
        OSImage::Setup{catalogue_->os, *state_, options_.faults, options_.bootStaged}, *osRunner_, logger_);
    if (auto done = exportOne(osObject_, pathOf(OSInterface), OSInterface, osHandlers(*os_)); !done) return done;
    login_ = std::make_unique<LoginStub>(options_.stateDir + "/reboot-requests.json", logger_);
    return exportOne(loginObject_, LoginPath, LoginInterface, loginHandlers(*login_));
}

// The grant or refusal arrives later through the main loop, so both names of a system daemon are
// counted before the first answer. As queueing is off, a name that is already taken is reported as
// lost instead of being waited for.
void Daemon::ownName(const char* name) {
    ++namesWanted_;
    ownerIds_.push_back(g_bus_own_name_on_connection(connection_.get(), name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                                     onNameAcquired, onNameLost, this, nullptr));
}

void Daemon::onNameAcquired(GDBusConnection*, const char* name, gpointer data) {
    auto& self = *static_cast<Daemon*>(data);
    self.logger_->debug("bus name owned", {{"name", name}});
    if (++self.namesOwned_ == self.namesWanted_) self.announceReady();
}

void Daemon::onNameLost(GDBusConnection*, const char* name, gpointer data) {
    auto& self = *static_cast<Daemon*>(data);
    // This also runs for a name that was never granted, and once for each lost name, so the
    // callback must bear being called again.
    self.onFatal_(Error(std::format("the bus name {} is not ours (taken, or the bus is gone)", name)));
}

gboolean Daemon::onAnnounceUpdates(gpointer data) {
    auto& self = *static_cast<Daemon*>(data);
    std::uint32_t count = self.store_->pendingUpdates();
    self.logger_->info("updates announced", {{"count", count}});
    self.storeObject_->emit("UpdatesAvailable", g_variant_new("(u)", count));
    return G_SOURCE_CONTINUE;
}

void Daemon::announceReady() {
    logger_->info("daemon ready", {{"role", options_.role}});
    if (options_.readyFd < 0) return;
    std::string line = images_->baseURL() + "\n";
    if (write(options_.readyFd, line.data(), line.size()) < 0) {
        logger_->warn("could not report readiness", {{"fd", options_.readyFd}});
    }
    close(options_.readyFd);
    // Marks the descriptor as used up; otherwise the destructor would close the same number again,
    // which may by then belong to another file.
    options_.readyFd = -1;
}

}  // namespace store::demod
