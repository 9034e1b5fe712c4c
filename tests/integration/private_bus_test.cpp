/*
 * Checks that a test can run its own message buses without touching the real ones. Starting a bus
 * puts its address in the matching environment variable, and letting the bus object go ends the
 * daemon and puts the old value back. The tests connect by address instead of through GLib's
 * shared connections, so each connection belongs to the bus under test.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/gobject_ptr.hpp"
#include "support/private_bus.hpp"

namespace store::testing {
namespace {

// Both flags are needed for a message bus: one authenticates as a client, the other sends the
// greeting that gives the connection its name. On failure the pointer is empty.
GObjectPtr<GDBusConnection> connect(const std::string& address) {
    return GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

// Returns an empty string when the call fails. The ID is copied before the reply is released,
// because "&s" only borrows it.
std::string busId(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply == nullptr) return "";
    const char* id = nullptr;
    g_variant_get(reply, "(&s)", &id);
    std::string out = id;
    g_variant_unref(reply);
    return out;
}

TEST(PrivateBus, SessionAndSystemStandInAreSeparateBuses) {
    auto session = PrivateBus::start(PrivateBus::Kind::Session);
    auto system = PrivateBus::start(PrivateBus::Kind::System);
    ASSERT_TRUE(session) << session.error().text();
    ASSERT_TRUE(system) << system.error().text();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), session->address());
    EXPECT_EQ(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"), system->address());

    auto onSession = connect(session->address());
    auto onSystem = connect(system->address());
    ASSERT_TRUE(onSession);
    ASSERT_TRUE(onSystem);
    std::string sessionId = busId(onSession.get());
    EXPECT_FALSE(sessionId.empty());
    // The IDs come from the daemons themselves, so they tell two buses apart even if the addresses
    // were mixed up.
    EXPECT_NE(sessionId, busId(onSystem.get()));

    // The stand-in lets a test daemon own the system daemon's name.
    GVariant* reply = g_dbus_connection_call_sync(
        onSystem.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "io.marrowdale.Store.System", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    EXPECT_EQ(result, 1u);  // primary owner
}

TEST(PrivateBus, StoppingRestoresTheVariableAndEndsTheDaemon) {
    // A known earlier value, so that restoring it can be told from merely unsetting the variable.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    std::string address;
    {
        auto bus = PrivateBus::start(PrivateBus::Kind::Session);
        ASSERT_TRUE(bus) << bus.error().text();
        // Copied out because the address is still needed after the block has ended the bus.
        address = bus->address();
    }
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent");
    // With the daemon gone nothing listens at the old address, so connecting must give an empty
    // pointer.
    EXPECT_FALSE(connect(address));
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace store::testing
