#pragma once

// One daemon process: the catalogue, its state, the image server and the bus
// objects of its role, on the bus of its role.
//
//   system: io.marrowdale.Store.System at /io/marrowdale/Store/System and
//           /io/marrowdale/Store/System/OS, plus the login manager stand-in,
//           on the system bus (in tests and the demo, a private bus standing
//           in for it);
//   user:   io.marrowdale.Store.User at /io/marrowdale/Store/User on the
//           session bus.
//
// SIGUSR1 makes it announce its pending updates (UpdatesAvailable with their
// number), as a daemon's poller does when it finds updates.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.hpp"
#include "base/gobject_ptr.hpp"
#include "base/log.hpp"
#include "demod/bus_interfaces.hpp"
#include "demod/call_log.hpp"
#include "demod/catalogue.hpp"
#include "demod/desktop_entries.hpp"
#include "demod/exported_object.hpp"
#include "demod/image_server.hpp"
#include "demod/login_stub.hpp"
#include "demod/operations.hpp"
#include "demod/options.hpp"
#include "demod/os_image.hpp"
#include "demod/state_store.hpp"
#include "demod/store_service.hpp"

namespace store::demod {

class Daemon {
public:
    // Called when the daemon cannot go on: its bus went away or a name it
    // needs belongs to someone else.
    using OnFatal = std::function<void(const Error&)>;

    static Result<std::unique_ptr<Daemon>> start(DaemonOptions options, std::shared_ptr<Logger> logger,
                                                 OnFatal onFatal);
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;
    ~Daemon();

private:
    Daemon(DaemonOptions options, std::shared_ptr<Logger> logger, OnFatal onFatal);
    Status run();
    Status exportObjects();
    Result<std::unique_ptr<OperationRunner>> runnerFor(std::unique_ptr<ExportedObject>& object, const char* name);
    void ownName(const char* name);
    static void onNameAcquired(GDBusConnection* connection, const char* name, gpointer data);
    static void onNameLost(GDBusConnection* connection, const char* name, gpointer data);
    void announceReady();
    static gboolean onAnnounceUpdates(gpointer data);

    DaemonOptions options_;
    std::shared_ptr<Logger> logger_;
    OnFatal onFatal_;
    std::optional<BusInterfaces> interfaces_;
    std::unique_ptr<ImageServer> images_;
    std::optional<Catalogue> catalogue_;
    std::unique_ptr<StateStore> state_;
    GObjectPtr<GDBusConnection> connection_;
    // Declared before the objects that use them, so the objects go first.
    std::unique_ptr<CallLog> callLog_;
    std::unique_ptr<DesktopEntries> desktopEntries_;
    std::unique_ptr<OperationRunner> storeRunner_;
    std::unique_ptr<OperationRunner> osRunner_;
    std::unique_ptr<StoreService> store_;
    std::unique_ptr<OSImage> os_;
    std::unique_ptr<LoginStub> login_;
    std::unique_ptr<ExportedObject> storeObject_;
    std::unique_ptr<ExportedObject> osObject_;
    std::unique_ptr<ExportedObject> loginObject_;
    std::vector<guint> ownerIds_;
    guint announceSource_ = 0;
    std::size_t namesWanted_ = 0;
    std::size_t namesOwned_ = 0;
};

}  // namespace store::demod
