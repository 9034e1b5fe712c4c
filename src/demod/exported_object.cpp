/*
 * Puts one interface on the bus and routes each incoming call to its handler, by way of the
 * injected faults. A call is looked up in the fault plan and noted in the log on arrival, then
 * kept unanswered, parked behind a timer, or answered at once. Delayed and immediate calls meet in
 * the same last step, where a planned failure takes the handler's place. The fault plan is held by
 * reference and the log by pointer, so both must outlive the object.
 */
#include "demod/exported_object.hpp"

#include <format>

namespace store::demod {

Result<std::unique_ptr<ExportedObject>> ExportedObject::create(GDBusConnection* connection, std::string path,
                                                               GDBusInterfaceInfo* interface, Handlers handlers,
                                                               const FaultPlan& faults, CallLog* callLog,
                                                               std::shared_ptr<Logger> logger) {
    // Checking the handlers up front lets answer look one up without testing for a missing entry.
    // The method array ends with a null pointer and may itself be null.
    for (GDBusMethodInfo** method = interface->methods; method != nullptr && *method != nullptr; ++method) {
        if (!handlers.contains((*method)->name)) {
            return fail(std::format("{}.{} has no handler", interface->name, (*method)->name));
        }
    }
    std::unique_ptr<ExportedObject> object(new ExportedObject(connection, std::move(path), interface,
                                                              std::move(handlers), faults, callLog, std::move(logger)));
    static const GDBusInterfaceVTable vtable{onMethodCall, nullptr, nullptr, {}};
    GError* error = nullptr;
    // The bus keeps the object's plain address as callback data, so the object must stay where it
    // is until it is unregistered.
    object->registration_ = g_dbus_connection_register_object(connection, object->path_.c_str(), interface, &vtable,
                                                              object.get(), nullptr, &error);
    if (object->registration_ == 0) {
        Error failure(std::format("export {} at {}: {}", interface->name, object->path_, error->message));
        g_error_free(error);
        return std::unexpected(failure);
    }
    return object;
}

ExportedObject::ExportedObject(GDBusConnection* connection, std::string path, GDBusInterfaceInfo* interface,
                               Handlers handlers, const FaultPlan& faults, CallLog* callLog,
                               std::shared_ptr<Logger> logger)
    : connection_(GObjectPtr<GDBusConnection>::ref(connection)),
      path_(std::move(path)),
      interface_(interface),
      handlers_(std::move(handlers)),
      faults_(faults),
      callLog_(callLog),
      logger_(std::move(logger)) {}

// Each timer points into delayed_, so the timers must be gone before that list is destroyed. An
// object whose registration failed has ID 0 and nothing to unregister.
ExportedObject::~ExportedObject() {
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
    for (auto& delayed : delayed_) g_source_remove(delayed.source);
}

void ExportedObject::emit(const char* member, GVariant* args) {
    GError* error = nullptr;
    if (!g_dbus_connection_emit_signal(connection_.get(), nullptr, path_.c_str(), interface_->name, member, args,
                                       &error)) {
        logger_->warn("signal not sent", {{"signal", member}, {"error", error->message}});
        g_error_free(error);
    }
}

void ExportedObject::onMethodCall(GDBusConnection*, const char*, const char* path, const char* interfaceName,
                                  const char* member, GVariant* parameters, GDBusMethodInvocation* invocation,
                                  gpointer data) {
    auto& self = *static_cast<ExportedObject*>(data);
    MethodFault fault = self.faults_.forMethod(member);
    MethodCall::OnAnswered onAnswered;
    if (CallLog* log = self.callLog_) {
        // The arrival is noted now, while the lambda is built, and the ticket ties the later
        // outcome to it. Hung calls therefore appear in the log too.
        onAnswered = [log, ticket = log->arrived(path, interfaceName, member, parameters)](std::string_view outcome) {
            log->answered(ticket, outcome);
        };
    }
    auto call = std::make_unique<MethodCall>(invocation, fault, std::move(onAnswered));
    self.logger_->debug("call", {{"method", member}});
    // A hang wins over a delay, and over a failure as well, since a hung call never gets to
    // answer.
    if (fault.hang) {
        self.hung_.push_back(std::move(call));
    } else if (fault.delay.count() > 0) {
        // The timer is given the address of a list element, which stays valid while other calls
        // come and go; a vector could move it. The timer's ID is known only afterwards and is
        // filled in before the main loop can fire it.
        auto& delayed = self.delayed_.emplace_back(Delayed{.self = &self, .call = std::move(call)});
        delayed.source = g_timeout_add(static_cast<guint>(fault.delay.count()), onDelayed, &delayed);
    } else {
        self.answer(*call);
    }
}

gboolean ExportedObject::onDelayed(gpointer data) {
    auto& delayed = *static_cast<Delayed*>(data);
    ExportedObject& self = *delayed.self;
    self.answer(*delayed.call);
    // This destroys the call and the element, so it comes after the answer, and self was taken out
    // beforehand because delayed must not be used from here on.
    self.delayed_.remove_if([&](const Delayed& each) { return &each == &delayed; });
    return G_SOURCE_REMOVE;
}

void ExportedObject::answer(MethodCall& call) {
    // With both a delay and a failure planned, the error goes out only after the delay.
    if (auto failure = faults_.forMethod(call.member()).failure) {
        call.replyError(*failure);
        return;
    }
    handlers_.find(call.member())->second(call);
}

}  // namespace store::demod
