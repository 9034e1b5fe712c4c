#include "ui/system/reboot.hpp"

#include <gio/gio.h>

#include "storeapi/bus_call.hpp"

namespace store::ui {

Status requestReboot() {
    auto connection = sharedConnection(BusKind::System);
    if (!connection) return std::unexpected(Error::wrap("connect system bus", connection.error()));
    GError* error = nullptr;
    // Interactive: the login manager may ask the user to authorise, which takes
    // as long as the user takes, so there is no time limit.
    GVariant* reply = g_dbus_connection_call_sync(connection->get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "Reboot",
                                                  g_variant_new("(b)", TRUE), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  G_MAXINT, nullptr, &error);
    if (reply == nullptr) {
        g_dbus_error_strip_remote_error(error);
        Error failure(error->message);
        g_error_free(error);
        return std::unexpected(failure);
    }
    g_variant_unref(reply);
    return {};
}

}  // namespace store::ui
