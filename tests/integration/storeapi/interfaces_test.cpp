// The bus interface files: the system and user daemons offer the same
// members, and the image object carries the operation signals its client reads.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace store::testing {
namespace {

// Member name → "(in)(out)" for methods, "(args)" for signals; empty on a load failure.
std::map<std::string, std::string> members(const std::string& interfaceName) {
    std::string file = std::string(STORE_DBUS_INTERFACES) + "/" + interfaceName + ".xml";
    gchar* xml = nullptr;
    if (!g_file_get_contents(file.c_str(), &xml, nullptr, nullptr)) return {};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_free(xml);
    if (node == nullptr) return {};
    auto signature = [](GDBusArgInfo** args) {
        std::string s = "(";
        for (; args != nullptr && *args != nullptr; ++args) s += (*args)->signature;
        return s + ")";
    };
    std::map<std::string, std::string> out;
    if (GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, interfaceName.c_str())) {
        for (GDBusMethodInfo** m = interface->methods; m != nullptr && *m != nullptr; ++m) {
            out[(*m)->name] = signature((*m)->in_args) + signature((*m)->out_args);
        }
        for (GDBusSignalInfo** s = interface->signals; s != nullptr && *s != nullptr; ++s) {
            out[std::string("signal ") + (*s)->name] = signature((*s)->args);
        }
    }
    g_dbus_node_info_unref(node);
    return out;
}

TEST(Interfaces, SystemAndUserDaemonsOfferTheSameMembers) {
    auto system = members("io.marrowdale.Store.System");
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(members("io.marrowdale.Store.User"), system);
}

TEST(Interfaces, TheImageObjectSignalsLikeTheDaemons) {
    auto system = members("io.marrowdale.Store.System");
    auto os = members("io.marrowdale.Store.System.OS");
    for (const char* signal : {"signal OperationProgress", "signal OperationCompleted"}) {
        ASSERT_TRUE(os.contains(signal)) << signal;
        EXPECT_EQ(os[signal], system[signal]) << signal;
    }
}

}  // namespace
}  // namespace store::testing
