#pragma once

// One interface of one object on the bus: its methods answered by handlers,
// its signals sent on request. Injected faults are applied here, before a
// handler runs: a delay holds the call back, a hang keeps it for ever, a
// failure answers instead of it.

#include <gio/gio.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/gobject_ptr.hpp"
#include "base/log.hpp"
#include "demod/call_log.hpp"
#include "demod/faults.hpp"
#include "demod/method_call.hpp"

namespace store::demod {

class ExportedObject {
public:
    using Handler = std::function<void(MethodCall&)>;
    using Handlers = std::map<std::string, Handler, std::less<>>;

    // Every method of the interface needs a handler. Calls are noted in
    // callLog unless it is null; it must outlive the object.
    static Result<std::unique_ptr<ExportedObject>> create(GDBusConnection* connection, std::string path,
                                                          GDBusInterfaceInfo* interface, Handlers handlers,
                                                          const FaultPlan& faults, CallLog* callLog,
                                                          std::shared_ptr<Logger> logger);
    ExportedObject(const ExportedObject&) = delete;
    ExportedObject& operator=(const ExportedObject&) = delete;
    ~ExportedObject();

    // Sends a signal of the interface to everyone on the bus; args is a tuple (floating).
    void emit(const char* member, GVariant* args);

private:
    struct Delayed {
        ExportedObject* self;
        std::unique_ptr<MethodCall> call;
        guint source = 0;
    };

    ExportedObject(GDBusConnection* connection, std::string path, GDBusInterfaceInfo* interface, Handlers handlers,
                   const FaultPlan& faults, CallLog* callLog, std::shared_ptr<Logger> logger);

    static void onMethodCall(GDBusConnection* connection, const char* sender, const char* path,
                             const char* interfaceName, const char* member, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data);
    static gboolean onDelayed(gpointer data);
    void answer(MethodCall& call);

    GObjectPtr<GDBusConnection> connection_;
    std::string path_;
    GDBusInterfaceInfo* interface_;
    Handlers handlers_;
    const FaultPlan& faults_;
    CallLog* callLog_;
    std::shared_ptr<Logger> logger_;
    guint registration_ = 0;
    std::list<Delayed> delayed_;
    // Calls that are never answered; the daemon's end answers them with an error.
    std::list<std::unique_ptr<MethodCall>> hung_;
};

}  // namespace store::demod
