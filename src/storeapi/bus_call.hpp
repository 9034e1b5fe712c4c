#pragma once

// The bus transport under every daemon client: the process-wide connection of
// each bus kind, and a method call whose failure reads as the daemon wrote it.

#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/gobject_ptr.hpp"

namespace store {

enum class BusKind { System = 0, Session = 1 };

// The bus itself: the name its own messages come from, and the interface of
// its methods and signals.
inline constexpr const char* BusName = "org.freedesktop.DBus";

// Where a client points: one daemon object on one bus.
struct Target {
    std::string serviceName;    // well-known bus name, the destination of calls
    std::string objectPath;
    std::string interfaceName;  // qualifies every method, signal and match rule
    BusKind bus = BusKind::System;
};

// The shared connection of that bus kind, opened on first use; failing, the
// error reads "connecting to bus: ...". Losing the bus later does not end the
// program: calls simply fail.
Result<GObjectPtr<GDBusConnection>> sharedConnection(BusKind bus);
// A new connection of that bus kind, for this process alone; failing, the
// error reads "connecting to bus: ...". It closes when its last reference goes.
Result<GObjectPtr<GDBusConnection>> privateConnection(BusKind bus);

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Reachable through is() in the error of a call whose destination name has
// no owner on the bus: the daemon is not running. Its text is never shown.
inline const Error ErrNameHasNoOwner("the bus name has no owner");

struct MethodCall {
    std::string destination;
    std::string objectPath;
    std::string interfaceName;
    std::string member;
    std::vector<std::string> args;  // each sent as a D-Bus string
};

// Sends the call and waits for its reply until ctx ends. Gives the reply body
// when its type is replyType (a tuple type such as "(s)" or "()"). Fails with
// the error reply's message (its first value when that is a string, else the
// error name), the transport's error, the context's error, or a reply of
// another type.
Result<VariantPtr> callMethod(GDBusConnection* conn, const MethodCall& call, const char* replyType,
                              const Context& ctx);

// A failed result with its error wrapped as "prefix: error".
template <class T>
Result<T> wrapFailure(std::string_view prefix, Result<T> result) {
    if (!result) return std::unexpected(Error::wrap(prefix, std::move(result.error())));
    return result;
}

}  // namespace store
