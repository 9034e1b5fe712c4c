/*
 * Parses the embedded introspection XML into GLib node objects and looks interfaces up in them by
 * name. load() fails as a whole if one interface fails. The pointers find() returns belong to
 * nodes_, so the BusInterfaces must outlive their use.
 */
#include "demod/bus_interfaces.hpp"

#include <format>
#include <string>

extern "C" {
#include "demod-resources.h"
}

namespace store::demod {

Result<BusInterfaces> BusInterfaces::load() {
    BusInterfaces interfaces;
    for (std::string_view name : {SystemInterface, UserInterface, OSInterface, LoginInterface}) {
        std::string path = std::format("/io/marrowdale/Store/demod/dbus/{}.xml", name);
        GError* error = nullptr;
        GBytes* bytes =
            g_resource_lookup_data(demod_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
        GDBusNodeInfo* node = nullptr;
        if (bytes != nullptr) {
            node = g_dbus_node_info_new_for_xml(static_cast<const char*>(g_bytes_get_data(bytes, nullptr)), &error);
            g_bytes_unref(bytes);
        }
        // Covers a missing resource and bad XML alike: whichever GLib call failed has set error,
        // so it is not null here.
        if (node == nullptr) {
            Error failure(std::format("interface {}: {}", name, error->message));
            g_error_free(error);
            return std::unexpected(failure);
        }
        interfaces.nodes_.emplace_back(node);
    }
    return interfaces;
}

GDBusInterfaceInfo* BusInterfaces::find(std::string_view name) const {
    for (const auto& node : nodes_) {
        // GLib ends the array with a null pointer and leaves interfaces null for a node without
        // any.
        for (GDBusInterfaceInfo** info = node->interfaces; info != nullptr && *info != nullptr; ++info) {
            if (name == (*info)->name) return *info;
        }
    }
    return nullptr;
}

}  // namespace store::demod
