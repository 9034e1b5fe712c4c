#include "storeapi/bus_call.hpp"

#include <format>

namespace store {

namespace {

Error takeError(GError* error) {
    Error out(error->message);
    g_error_free(error);
    return out;
}

// A failed wait: the context's own error when it ended (GDBus reports both a
// cancellation and its own timer that way), else what GDBus said.
Error waitFailure(GError* error, const Context& ctx) {
    bool timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    Error fallback = takeError(error);
    if (auto ended = ctx.err()) return *ended;
    if (timedOut && ctx.deadline()) return Context::DeadlineExceeded;
    return fallback;
}

// The text of an error reply: its message, or its name when the body starts
// with no string.
std::string errorReplyText(GDBusMessage* reply) {
    GVariant* body = g_dbus_message_get_body(reply);
    if (body != nullptr && g_variant_n_children(body) > 0) {
        VariantPtr first(g_variant_get_child_value(body, 0));
        if (g_variant_is_of_type(first.get(), G_VARIANT_TYPE_STRING)) return g_variant_get_string(first.get(), nullptr);
    }
    const char* name = g_dbus_message_get_error_name(reply);
    return name != nullptr ? name : "";
}

Error errorReply(GDBusMessage* reply) {
    const char* name = g_dbus_message_get_error_name(reply);
    // ServiceUnknown: nobody owns the name, and the bus could not start an owner.
    bool noOwner = g_strcmp0(name, "org.freedesktop.DBus.Error.ServiceUnknown") == 0 ||
                   g_strcmp0(name, "org.freedesktop.DBus.Error.NameHasNoOwner") == 0;
    if (noOwner) return Error(errorReplyText(reply), ErrNameHasNoOwner);
    return Error(errorReplyText(reply));
}

Result<GVariant*> argumentsBody(const std::vector<std::string>& args) {
    if (args.empty()) return nullptr;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
    for (size_t i = 0; i < args.size(); ++i) {
        // The bus drops a peer that sends invalid UTF-8, so refuse it here.
        if (!g_utf8_validate(args[i].data(), static_cast<gssize>(args[i].size()), nullptr)) {
            g_variant_builder_clear(&builder);
            return fail(std::format("argument {} is not valid UTF-8", i + 1));
        }
        g_variant_builder_add_value(&builder, g_variant_new_string(args[i].c_str()));
    }
    return g_variant_builder_end(&builder);
}

}  // namespace

Result<GObjectPtr<GDBusConnection>> sharedConnection(BusKind bus) {
    GError* error = nullptr;
    auto conn = GObjectPtr<GDBusConnection>::adopt(
        g_bus_get_sync(bus == BusKind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &error));
    if (!conn) return std::unexpected(Error::wrap("connecting to bus", takeError(error)));
    // GIO's shared connections end the process when the bus goes away.
    g_dbus_connection_set_exit_on_close(conn.get(), FALSE);
    return conn;
}

Result<GObjectPtr<GDBusConnection>> privateConnection(BusKind bus) {
    GError* error = nullptr;
    GBusType type = bus == BusKind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION;
    gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, &error);
    if (address == nullptr) return std::unexpected(Error::wrap("connecting to bus", takeError(error)));
    auto conn = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    g_free(address);
    if (!conn) return std::unexpected(Error::wrap("connecting to bus", takeError(error)));
    return conn;
}

Result<VariantPtr> callMethod(GDBusConnection* conn, const MethodCall& call, const char* replyType,
                              const Context& ctx) {
    auto body = argumentsBody(call.args);
    if (!body) return std::unexpected(body.error());
    auto message = GObjectPtr<GDBusMessage>::adopt(g_dbus_message_new_method_call(
        call.destination.c_str(), call.objectPath.c_str(), call.interfaceName.c_str(), call.member.c_str()));
    if (*body != nullptr) g_dbus_message_set_body(message.get(), *body);

    // Without a deadline the call waits as long as the context lives; GDBus
    // would otherwise apply its own 25-second default.
    int timeout = ctx.deadline() ? ctx.timeoutMsec() : G_MAXINT;
    GError* error = nullptr;
    auto reply = GObjectPtr<GDBusMessage>::adopt(g_dbus_connection_send_message_with_reply_sync(
        conn, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout, nullptr, ctx.cancellable(), &error));
    if (!reply) return std::unexpected(waitFailure(error, ctx));
    if (g_dbus_message_get_message_type(reply.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        return std::unexpected(errorReply(reply.get()));
    }

    GVariant* values = g_dbus_message_get_body(reply.get());
    VariantPtr out(values != nullptr ? g_variant_ref(values) : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    const char* got = g_variant_get_type_string(out.get());
    if (std::string_view(got) != replyType) {
        return fail(std::format("reply has type {}, expected {}", got, replyType));
    }
    return out;
}

}  // namespace store
