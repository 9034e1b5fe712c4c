#pragma once

// The introspection data of every interface the daemon serves, compiled into
// the program: the store's own (data/dbus) and the login manager stand-in's.

#include <gio/gio.h>

#include <memory>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace store::demod {

inline constexpr std::string_view SystemInterface = "io.marrowdale.Store.System";
inline constexpr std::string_view UserInterface = "io.marrowdale.Store.User";
inline constexpr std::string_view OSInterface = "io.marrowdale.Store.System.OS";
inline constexpr std::string_view LoginInterface = "org.freedesktop.login1.Manager";

class BusInterfaces {
public:
    static Result<BusInterfaces> load();

    // The interface of that name, or null.
    GDBusInterfaceInfo* find(std::string_view name) const;

private:
    struct NodeUnref {
        void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
    };
    std::vector<std::unique_ptr<GDBusNodeInfo, NodeUnref>> nodes_;
};

}  // namespace store::demod
