// Every method of the daemons' interfaces, over the real bus, answered with
// the types data/dbus declares; the JSON answers read with the client
// library's decoders; the objects introspect as that XML.

#include <algorithm>
#include <format>
#include <map>

#include "demod_test.hpp"

namespace store::testing {
namespace {

// Arguments that make each method succeed against the catalogue's defaults.
// Every method of the interfaces needs a row, so that a new method is noticed.
const std::map<std::string, std::vector<std::string>> SystemArgs{
    {"Search", {"ink"}},
    {"SearchByCategory", {"Graphics"}},
    {"GetDetails", {"net.fernwood.Inkwell", "flatpak"}},
    {"ListAddons", {"net.fernwood.Inkwell", "flatpak"}},
    {"Install", {"org.keyvault.Keyvault", "flatpak"}},
    {"InstallFlatpakref", {"[Flatpak Ref]\nName=org.glyphpicker.Glyphpicker\nTitle=Glyphpicker\n"}},
    {"Uninstall", {"termwright", "apt"}},
    {"CheckUpdates", {}},
    {"ApplyUpdate", {"pulsewatch", "apt"}},
    {"ApplyAllUpdates", {}},
    {"ListInstalled", {}},
    {"ListEntryDuplicates", {}},
    {"ListBackends", {}},
    {"ListCategories", {}},
    {"ListRepositories", {"flatpak"}},
    {"AddRepository", {"flatpak", "Nightly", "https://nightly.demo.example/repo/"}},
    {"RemoveRepository", {"apt", "trixie-updates"}},
    {"Clean", {}},
    {"GetPriority", {}},
    {"SetPriority",
     {R"({"allow_user_override":true,"default":{"order":["apt","flatpak"]},"category":null,"app":null})"}},
    {"GetDaemonSettings", {}},
    {"SetDaemonSettings",
     {R"({"poller":{"interval":"6h"},"updates":{},"os":{},"backend":{"nix":{"keep_history_days":7},)"
      R"("brew":{"no_auto_update":false,"no_analytics":true,"no_install_cleanup":false},)"
      R"("appimage":{}},"sources":{"disabled":null},"storemap":{}})"}},
    {"SetAppImageGitHubToken", {"token-for-the-interface-test"}},
    {"AcceptNixLicense", {R"(["quillwave-studio"])"}},
};

// Rows for the OS object, which the system daemon serves beside its store object. The rows' order
// here has no effect, since the test calls methods in the order the XML lists them.
const std::map<std::string, std::vector<std::string>> OSArgs{
    {"Status", {}}, {"CheckUpgrade", {}}, {"Upgrade", {}}, {"Rollback", {}}, {"SwitchChannel", {"beta"}},
};

// Starts from a copy of the system table and replaces the rows that name a package or repository
// to act on, such as the one to uninstall; the other methods get the same arguments on both
// daemons. A row for a method the interface lacks goes unused, while a method without a row fails
// the test.
std::map<std::string, std::vector<std::string>> userArgs() {
    auto args = SystemArgs;
    args["Install"] = {"org.keyvault.Keyvault", "flatpak"};
    args["Uninstall"] = {"io.shelfmark.Shelfmark", "flatpak"};
    args["ApplyUpdate"] = {"app.relaycast.Relaycast", "flatpak"};
    args["RemoveRepository"] = {"nix", "nixpkgs-unstable"};
    return args;
}

// The names are copied in the XML's order, which becomes the order of the calls. GDBus ends the
// array with a null entry and may leave it null when there are no methods, hence both checks in
// the loop.
std::vector<std::string> methodsOf(const BusObject& object) {
    std::vector<std::string> names;
    GDBusInterfaceInfo* info = interfaceInfo(object);
    for (GDBusMethodInfo** method = info->methods; method != nullptr && *method != nullptr; ++method) {
        names.emplace_back((*method)->name);
    }
    return names;
}

// Tells by the first reply argument's name, not its type, because queries also answer with a
// single string. The member must belong to the interface: the lookup gives null for an unknown
// name, and its result is used at once.
bool startsOperation(const BusObject& object, const std::string& member) {
    GDBusMethodInfo* method = g_dbus_interface_info_lookup_method(interfaceInfo(object), member.c_str());
    return method->out_args != nullptr && method->out_args[0] != nullptr &&
           std::string_view(method->out_args[0]->name) == "operation_id";
}

// Flattens an interface to lines of text that can be compared as a list. A method with two string
// arguments and one string reply reads "method GetDetails(ss) -> (s)". Argument names, annotations
// and properties are left out, so differences there go unnoticed.
std::vector<std::string> membersOf(GDBusInterfaceInfo* info) {
    std::vector<std::string> members;
    // Joins the arguments' type codes; a null array, meaning no arguments, gives empty text and so
    // "()".
    auto signature = [](GDBusArgInfo** args) {
        std::string text;
        for (GDBusArgInfo** arg = args; arg != nullptr && *arg != nullptr; ++arg) text += (*arg)->signature;
        return text;
    };
    for (GDBusMethodInfo** m = info->methods; m != nullptr && *m != nullptr; ++m) {
        members.push_back(
            std::format("method {}({}) -> ({})", (*m)->name, signature((*m)->in_args), signature((*m)->out_args)));
    }
    for (GDBusSignalInfo** s = info->signals; s != nullptr && *s != nullptr; ++s) {
        members.push_back(std::format("signal {}({})", (*s)->name, signature((*s)->args)));
    }
    // Sorted so that two descriptions listing the same members in different orders compare equal.
    std::ranges::sort(members);
    return members;
}

class InterfaceTest : public DemodTest {};

// The calls change the daemons' state and build on each other: the OS methods run last, on the
// system daemon that has already been through all the store methods.
TEST_F(InterfaceTest, EveryMethodAnswersWithTheDeclaredTypes) {
    startDaemon("system");
    startDaemon("user");
    // The object is held by reference because the BusObject constants outlive the loop; the table
    // is held by value because userArgs() returns a temporary.
    struct Case {
        const BusObject& object;
        std::map<std::string, std::vector<std::string>> args;
    };
    for (const Case& c : {Case{SystemStore, SystemArgs}, Case{UserStore, userArgs()}, Case{SystemOS, OSArgs}}) {
        // Must come before the first call: a completion signal sent before recording starts would
        // be lost, and the wait for it would time out.
        record(c.object);
        for (const auto& member : methodsOf(c.object)) {
            SCOPED_TRACE(c.object.interface + "." + member);
            // Ends the whole test rather than this one method, and keeps at() below from throwing
            // on a missing row.
            ASSERT_TRUE(c.args.contains(member)) << "no arguments for this method in the test's table";
            auto reply = call(c.object, member, c.args.at(member));
            ASSERT_TRUE(reply) << reply.error().text();
            // An operation runs to its end before the next call, which may
            // concern the same package.
            if (startsOperation(c.object, member)) {
                const char* id = nullptr;
                // The ID is borrowed from the reply, not copied, so it is valid only while the
                // reply lives.
                g_variant_get(reply->get(), "(&s)", &id);
                EXPECT_TRUE(waitForCompletion(id));
            }
        }
    }
}

// Makes only queries, so the lists checked here are those the daemons start with.
TEST_F(InterfaceTest, QueriesReadWithTheClientLibrary) {
    startDaemon("system");
    startDaemon("user");
    Context ctx = Context::background().withTimeout(std::chrono::seconds(10));
    for (const BusObject* object : {&SystemStore, &UserStore}) {
        SCOPED_TRACE(object->interface);
        // Without this->, the name would mean the variable being declared, which hides the
        // fixture's method.
        auto client = this->client(*object);
        auto found = client->Search(ctx, "");
        ASSERT_TRUE(found) << found.error().text();
        EXPECT_FALSE(found->empty());
        auto inCategory = client->SearchByCategory(ctx, "Office");
        ASSERT_TRUE(inCategory) << inCategory.error().text();
        EXPECT_FALSE(inCategory->empty());
        auto details = client->GetDetails(ctx, "net.fernwood.Inkwell", "flatpak");
        ASSERT_TRUE(details) << details.error().text();
        EXPECT_EQ(details->Name, "Inkwell");
        auto addons = client->ListAddons(ctx, "net.fernwood.Inkwell", "flatpak");
        ASSERT_TRUE(addons) << addons.error().text();
        EXPECT_EQ(addons->size(), 2u);
        // Reducing each list to its size gives the six results one type, so a single loop can
        // check them; transform passes an error through unchanged. All six calls finish before the
        // first check.
        for (auto result : {client->CheckUpdates(ctx).transform([](auto list) { return list.size(); }),
                            client->ListInstalled(ctx).transform([](auto list) { return list.size(); }),
                            client->ListBackends(ctx).transform([](auto list) { return list.size(); }),
                            client->ListCategories(ctx).transform([](auto list) { return list.size(); }),
                            client->ListRepositories(ctx, "flatpak").transform([](auto list) { return list.size(); }),
                            client->ListEntryDuplicates(ctx).transform([](auto list) { return list.size(); })}) {
            ASSERT_TRUE(result) << result.error().text();
            // An empty JSON list decodes without error, so the size is checked as well.
            EXPECT_GT(*result, 0u);
        }
        auto priority = client->GetPriority(ctx);
        ASSERT_TRUE(priority) << priority.error().text();
        EXPECT_FALSE(priority->Default.Order.empty());
        auto settings = client->GetDaemonSettings(ctx);
        ASSERT_TRUE(settings) << settings.error().text();
        EXPECT_FALSE(settings->Poller.Interval.empty());
    }
    auto os = osClient();
    auto status = os->Status(ctx);
    ASSERT_TRUE(status) << status.error().text();
    // The booted image is optional; stopping here keeps the next line from reading an absent one.
    ASSERT_TRUE(status->Booted);
    EXPECT_TRUE(status->Booted->Booted);
    auto checked = os->CheckUpgrade(ctx);
    ASSERT_TRUE(checked) << checked.error().text();
    EXPECT_TRUE(checked->UpdateAvailable);
}

TEST_F(InterfaceTest, ObjectsIntrospectAsTheInterfaceFiles) {
    startDaemon("system");
    startDaemon("user");
    for (const BusObject* object : {&SystemStore, &UserStore, &SystemOS, &Login}) {
        SCOPED_TRACE(object->path);
        // Introspectable is not among the XML files, so it is called directly.
        GError* error = nullptr;
        // The expected type "(s)" makes GDBus turn any other reply into an error, so a null result
        // also covers a wrongly typed answer.
        GVariant* xml =
            g_dbus_connection_call_sync(connection(object->role), object->service.c_str(), object->path.c_str(),
                                        "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                                        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        ASSERT_NE(xml, nullptr) << error->message;
        const char* text = nullptr;
        g_variant_get(xml, "(&s)", &text);
        GDBusNodeInfo* served = g_dbus_node_info_new_for_xml(text, nullptr);
        // The text points into this reply, so it can be released only after parsing; the parsed
        // node keeps its own copies.
        g_variant_unref(xml);
        ASSERT_NE(served, nullptr);
        GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(served, object->interface.c_str());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(membersOf(info), membersOf(interfaceInfo(*object)));
        // The node owns the interface looked up in it, so it is released after membersOf has
        // copied what it needs.
        g_dbus_node_info_unref(served);
    }
}

// Covers a wrong type, an integer for the search text, and a wrong count, one string where
// GetDetails takes two. Only the failure is checked, not the error's text.
TEST_F(InterfaceTest, ArgumentsOfOtherTypesAreRefusedByTheBus) {
    startDaemon("system");
    auto reply = callWith(SystemStore, "Search", g_variant_new("(i)", 7));
    ASSERT_FALSE(reply);
    auto missing = callWith(SystemStore, "GetDetails", g_variant_new("(s)", "only-one"));
    ASSERT_FALSE(missing);
}

}  // namespace
}  // namespace store::testing
