#include "storeapi/signals.hpp"

#include <nlohmann/json.hpp>

#include "storeapi/signal_queue.hpp"

namespace store {

namespace {

// The arguments of one signal, read leniently: a value of another type reads
// as the empty value.
class SignalArgs {
public:
    explicit SignalArgs(GVariant* body) : body_(body) {}

    size_t size() const { return body_ != nullptr ? g_variant_n_children(body_) : 0; }

    std::string text(size_t i) const {
        VariantPtr v = child(i);
        return g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(v.get(), nullptr) : "";
    }
    double real(size_t i) const {
        VariantPtr v = child(i);
        return g_variant_is_of_type(v.get(), G_VARIANT_TYPE_DOUBLE) ? g_variant_get_double(v.get()) : 0;
    }
    bool boolean(size_t i) const {
        VariantPtr v = child(i);
        return g_variant_is_of_type(v.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v.get());
    }
    std::uint32_t uint32(size_t i) const {
        VariantPtr v = child(i);
        return g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(v.get()) : 0;
    }

private:
    VariantPtr child(size_t i) const { return VariantPtr(g_variant_get_child_value(body_, i)); }

    GVariant* body_;
};

// A JSON array of strings; anything else gives the empty list.
std::vector<std::string> packageNames(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> names;
    if (!doc.is_array()) return names;
    for (const auto& item : doc) {
        if (!item.is_string()) return {};
        names.push_back(item.get<std::string>());
    }
    return names;
}

void dispatch(GDBusMessage* signal, const std::string& interfaceName, const OperationHandlers& handlers) {
    std::string name = std::string(g_dbus_message_get_interface(signal)) + "." + g_dbus_message_get_member(signal);
    SignalArgs args(g_dbus_message_get_body(signal));
    if (name == interfaceName + ".OperationProgress") {
        if (handlers.progress && args.size() >= 3) handlers.progress(args.text(0), args.real(1), args.text(2));
    } else if (name == interfaceName + ".OperationCompleted") {
        if (handlers.completed && args.size() >= 3) handlers.completed(args.text(0), args.boolean(1), args.text(2));
    } else if (name == interfaceName + ".UpdatesAvailable") {
        if (handlers.updatesAvailable && args.size() >= 1) handlers.updatesAvailable(args.uint32(0));
    } else if (name == interfaceName + ".LicenseRequired") {
        if (handlers.licenseRequired && args.size() >= 3) {
            handlers.licenseRequired(args.text(0), args.text(1), packageNames(args.text(2)));
        }
    }
}

// Tells whether a signal came from the daemon: its sender must be the current
// owner of the service name. The owner is looked up again only when a signal
// comes from another sender, so a restarted daemon is recognised at once.
class ServiceOwner {
public:
    // Looks the owner up at once, so that the signals of the daemon running
    // now need no look-up of their own, which closing would cut short.
    ServiceOwner(GObjectPtr<GDBusConnection> conn, std::string serviceName, Context ctx)
        : conn_(std::move(conn)), serviceName_(std::move(serviceName)), ctx_(std::move(ctx)), owner_(lookUp()) {}

    bool sent(GDBusMessage* signal) {
        const char* sender = g_dbus_message_get_sender(signal);
        if (sender == nullptr) return false;
        if (sender != owner_) owner_ = lookUp();
        return sender == owner_;
    }

    // The bus told the name's new owner; empty for none.
    void moved(std::string newOwner) { owner_ = std::move(newOwner); }

private:
    std::string lookUp() const {
        auto reply = callMethod(conn_.get(),
                                {BusName, "/org/freedesktop/DBus", BusName, "GetNameOwner", {serviceName_}},
                                "(s)", ctx_);
        if (!reply) return "";
        VariantPtr name(g_variant_get_child_value(reply->get(), 0));
        return g_variant_get_string(name.get(), nullptr);
    }

    GObjectPtr<GDBusConnection> conn_;
    std::string serviceName_;
    Context ctx_;
    std::string owner_;
};

// The bus's NameOwnerChanged for serviceName. Only the bus itself can send
// as its own name.
bool isOwnerChange(GDBusMessage* signal, const std::string& serviceName) {
    return g_strcmp0(g_dbus_message_get_sender(signal), BusName) == 0 &&
           g_strcmp0(g_dbus_message_get_interface(signal), BusName) == 0 &&
           g_strcmp0(g_dbus_message_get_member(signal), "NameOwnerChanged") == 0 &&
           g_strcmp0(g_dbus_message_get_arg0(signal), serviceName.c_str()) == 0;
}

// NameOwnerChanged carries the name, its old owner and its new one.
void ownerChanged(GDBusMessage* signal, ServiceOwner& owner, const NameOwnerHandler& handler) {
    SignalArgs args(g_dbus_message_get_body(signal));
    if (args.size() < 3) return;
    std::string before = args.text(1), after = args.text(2);
    owner.moved(after);
    if (!handler) return;
    if (!before.empty()) handler(false);
    if (!after.empty()) handler(true);
}

void dispatchLoop(const std::shared_ptr<SignalQueue>& queue, ServiceOwner owner, const Target& tgt,
                  const OperationHandlers& handlers) {
    while (auto signal = queue->pop()) {
        if (isOwnerChange(signal->get(), tgt.serviceName)) {
            ownerChanged(signal->get(), owner, handlers.ownerChanged);
        } else if (owner.sent(signal->get())) {
            dispatch(signal->get(), tgt.interfaceName, handlers);
        }
    }
}

// What the connection's filter needs: it may run once more after removal,
// so it owns its own reference to the queue.
struct FilterData {
    std::shared_ptr<SignalQueue> queue;
    Target tgt;
};

GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* filter = static_cast<FilterData*>(data);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL &&
        g_dbus_message_get_member(message) != nullptr &&
        (g_strcmp0(g_dbus_message_get_interface(message), filter->tgt.interfaceName.c_str()) == 0 ||
         isOwnerChange(message, filter->tgt.serviceName))) {
        filter->queue->push(GObjectPtr<GDBusMessage>::ref(message));
    }
    return message;
}

}  // namespace

SignalSubscription::SignalSubscription(GObjectPtr<GDBusConnection> conn, Target tgt, OperationHandlers handlers)
    : conn_(std::move(conn)), queue_(std::make_shared<SignalQueue>()) {
    filterId_ = g_dbus_connection_add_filter(conn_.get(), onMessage, new FilterData{queue_, tgt},
                                             [](gpointer data) { delete static_cast<FilterData*>(data); });
    dispatcher_ =
        std::thread(dispatchLoop, queue_, ServiceOwner(conn_, tgt.serviceName, lookups_), tgt, std::move(handlers));
}

SignalSubscription::~SignalSubscription() {
    close();
    join();
    if (dispatcher_.joinable()) dispatcher_.detach();
}

void SignalSubscription::close() {
    if (filterId_ != 0) g_dbus_connection_remove_filter(conn_.get(), std::exchange(filterId_, 0));
    queue_->close();
    lookups_.cancel();
}

void SignalSubscription::join() {
    std::lock_guard lock(joinMu_);
    if (dispatcher_.joinable() && dispatcher_.get_id() != std::this_thread::get_id()) dispatcher_.join();
}

}  // namespace store
