#include "storeapi/login_manager.hpp"

#include "storeapi/bus_call.hpp"

namespace store {

Status LoginManagerClient::Reboot(const Context& ctx) {
    GError* error = nullptr;
    // Interactive: the login manager may ask the user to authorise, which takes
    // as long as the user takes, so only the context limits the wait.
    int timeout = ctx.deadline() ? ctx.timeoutMsec() : G_MAXINT;
    GVariant* reply = g_dbus_connection_call_sync(bus_.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "Reboot",
                                                  g_variant_new("(b)", TRUE), nullptr, G_DBUS_CALL_FLAGS_NONE, timeout,
                                                  ctx.cancellable(), &error);
    if (reply == nullptr) {
        g_dbus_error_strip_remote_error(error);
        Error failure(error->message);
        g_error_free(error);
        return std::unexpected(failure);
    }
    g_variant_unref(reply);
    return {};
}

Result<std::shared_ptr<LoginManagerClient>> NewLoginManagerClient() {
    auto connection = sharedConnection(BusKind::System);
    if (!connection) return std::unexpected(Error::wrap("connect system bus", connection.error()));
    return std::make_shared<LoginManagerClient>(std::move(*connection));
}

}  // namespace store
