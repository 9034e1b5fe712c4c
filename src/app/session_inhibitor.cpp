/*
 * Keeps at most one wanted inhibition at the session manager, using asynchronous calls. Each
 * change of reason raises a counter; the answer to an Inhibit call compares the number it was
 * asked under with the current one, and either stores its cookie or gives it straight back.
 */
#include "app/session_inhibitor.hpp"

#include <functional>
#include <memory>
#include <utility>

#include "base/log.hpp"

namespace store::app {

namespace {

constexpr const char* Manager = "org.gnome.SessionManager";
constexpr const char* ManagerPath = "/org/gnome/SessionManager";
// The manager's flags: logging out (1) and suspending (4).
constexpr std::uint32_t LogoutAndSuspend = 1 | 4;

using Answer = std::function<void(GVariant* reply)>;

void answered(GObject* connection, GAsyncResult* result, gpointer data) {
    // Takes back the closure released to the call, so it is freed on every path. The reply is
    // released after the closure returns, which must therefore only read it.
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (!reply) {
        // No session manager is an ordinary desktop too: nothing to hold.
        defaultLogger()->debug("inhibit refused", {{"err", error->message}});
        g_error_free(error);
    }
    (*answer)(reply);
    if (reply) g_variant_unref(reply);
}

}  // namespace

SessionInhibitor::SessionInhibitor(GDBusConnection* connection, std::string appID)
    : connection_(GObjectPtr<GDBusConnection>::ref(connection)), appID_(std::move(appID)) {}

void SessionInhibitor::hold(const std::string& reason) {
    // Callers may repeat the current reason freely; nothing is sent.
    if (reason == reason_) return;
    reason_ = reason;
    ++asked_;
    if (reason.empty()) {
        // While the first answer is pending the cookie is still 0 and nothing is sent here. The
        // raised counter makes that answer lift its own cookie on arrival.
        uninhibit(std::exchange(cookie_, 0));
        return;
    }
    inhibit(reason);
}

void SessionInhibitor::inhibit(const std::string& reason) {
    if (!connection_) return;
    auto answer = std::make_unique<Answer>(alive_.guard([this, asked = asked_](GVariant* reply) {
        if (!reply) return;
        std::uint32_t cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        if (asked != asked_) {
            // Superseded while the manager answered.
            uninhibit(cookie);
            return;
        }
        // With cookie 7 held and 9 arriving, 9 is stored and only then is 7 lifted.
        uninhibit(std::exchange(cookie_, cookie));
    }));
    g_dbus_connection_call(connection_.get(), Manager, ManagerPath, Manager, "Inhibit",
                           g_variant_new("(susu)", appID_.c_str(), 0u, reason.c_str(), LogoutAndSuspend),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, answered, answer.release());
}

void SessionInhibitor::uninhibit(std::uint32_t cookie) {
    // 0 stands for no cookie, so callers can pass on whatever they held.
    if (!connection_ || cookie == 0) return;
    g_dbus_connection_call(connection_.get(), Manager, ManagerPath, Manager, "Uninhibit", g_variant_new("(u)", cookie),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void SessionInhibitor::letGo() {
    hold("");
    // The manager forgets a client that leaves the bus anyway; telling it
    // first keeps its record straight. Flushing only writes what is queued.
    if (connection_) g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

}  // namespace store::app
