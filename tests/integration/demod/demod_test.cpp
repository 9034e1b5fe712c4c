/*
 * Runs daemons on private session and system buses, calls their methods and collects their
 * signals. SetUp() creates the main context, the buses, a connection to each and the state folder,
 * and TearDown() takes them down in an order that lets daemons stop while their bus still runs.
 * Calls pass through callWith(), which checks them against the interface XML. Operations answer
 * with an ID, and the waiting methods look for it in the recorded signals. Signals are seen only
 * after record(), and only while the main context is being run.
 */
#include "demod_test.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <format>

#include "support/child_process.hpp"

namespace store::testing {
namespace {

// Limits a single method call, including the round trip in record().
constexpr int CallTimeoutMsec = 10000;
// Applies to each waitFor() separately, not to a test as a whole.
constexpr auto WaitLimit = std::chrono::seconds(10);

// The login interface is described next to the daemon's sources, the others in the shared
// interface folder.
std::string xmlFile(const BusObject& object) {
    if (object.interface == Login.interface) return std::string(DEMOD_SOURCE_DIR) + "/" + object.interface + ".xml";
    return std::string(STORE_DBUS_INTERFACES) + "/" + object.interface + ".xml";
}

// Builds the tuple type a reply must have: out arguments "s" and "b" give "(sb)". A method without
// any may have a null list, and gives "()".
std::string outSignature(GDBusMethodInfo* method) {
    std::string signature = "(";
    for (GDBusArgInfo** arg = method->out_args; arg != nullptr && *arg != nullptr; ++arg)
        signature += (*arg)->signature;
    return signature + ")";
}

// Takes ownership of the error and frees it. Stripping removes the D-Bus error name that GLib puts
// before a remote message, so tests can compare the daemon's bare text.
Error callError(GError* error) {
    if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
    Error failure(error->message);
    g_error_free(error);
    return failure;
}

}  // namespace

// The result belongs to the cached node, so callers must not release it. It is null if the file
// cannot be read or parsed, or lacks the interface; a failed read is tried again on the next call.
GDBusInterfaceInfo* interfaceInfo(const BusObject& object) {
    // Read once per test program; the XML files do not change while it runs.
    struct Unref {
        void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
    };
    static std::map<std::string, std::unique_ptr<GDBusNodeInfo, Unref>> nodes;
    auto& node = nodes[object.interface];
    if (!node) {
        gchar* xml = nullptr;
        if (!g_file_get_contents(xmlFile(object).c_str(), &xml, nullptr, nullptr)) return nullptr;
        node.reset(g_dbus_node_info_new_for_xml(xml, nullptr));
        g_free(xml);
        if (!node) return nullptr;
    }
    return g_dbus_node_info_lookup_interface(node.get(), object.interface.c_str());
}

// Operation signals carry their ID as the first argument. A signal without arguments, or with a
// first argument that is not a string, gives an empty ID.
std::string Signal::id() const {
    if (g_variant_n_children(args.get()) == 0) return "";
    GVariant* first = g_variant_get_child_value(args.get(), 0);
    std::string id = g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) ? g_variant_get_string(first, nullptr) : "";
    // The child is a reference of its own, released only after its text has been copied.
    g_variant_unref(first);
    return id;
}

void DemodTest::SetUp() {
    context_ = g_main_context_new();
    // Must come before the connections and subscriptions: GLib delivers signals and asynchronous
    // results to the context that was the thread's default when they were set up.
    g_main_context_push_thread_default(context_);
    auto session = PrivateBus::start(PrivateBus::Kind::Session);
    ASSERT_TRUE(session) << session.error().text();
    sessionBus_.emplace(std::move(*session));
    auto system = PrivateBus::start(PrivateBus::Kind::System);
    ASSERT_TRUE(system) << system.error().text();
    systemBus_.emplace(std::move(*system));
    // Ties the roles to the buses: "user" uses the session bus and "system" the system bus. The
    // rest of the class finds its connection by this role.
    for (const auto& [role, bus] : {std::pair{"user", &*sessionBus_}, std::pair{"system", &*systemBus_}}) {
        GError* error = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // The message is only evaluated when the assertion fails, which is the only case in which
        // error is set.
        ASSERT_NE(connection, nullptr) << callError(error).text();
        connections_[role] = GObjectPtr<GDBusConnection>::adopt(connection);
    }
    auto state = TempDir::create();
    ASSERT_TRUE(state) << state.error().text();
    state_.emplace(std::move(*state));
}

void DemodTest::TearDown() {
    // Comes first, so that signals sent while the daemons stop no longer reach this object.
    for (auto& [connection, id] : subscriptions_) g_dbus_connection_signal_unsubscribe(connection, id);
    subscriptions_.clear();
    // Goes through the role names and not the map, because stopDaemon() erases the entry.
    for (const auto& role : {"system", "user"}) {
        if (daemons_.contains(role)) stopDaemon(role);
    }
    for (auto& [role, connection] : connections_) g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    connections_.clear();
    systemBus_.reset();
    sessionBus_.reset();
    // Runs what is still queued, without blocking, while the context is still the thread's
    // default.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

// The state folder depends only on the role, so a daemon started again finds what the previous one
// stored. On failure the daemon's log is added to the message.
void DemodTest::startDaemon(const std::string& role, std::vector<std::string> extraArgs) {
    auto daemon = DemodProcess::start({.role = role,
                                       .stateDir = stateDir(role),
                                       .logFile = state_->file(role + ".log"),
                                       .extraArgs = std::move(extraArgs)});
    ASSERT_TRUE(daemon) << daemon.error().text() << "\n" << log(role);
    daemons_.insert_or_assign(role, std::move(*daemon));
}

// The entry is erased before the status is checked, so a daemon that ended badly is not stopped a
// second time by TearDown(). An exit code other than 0 and death by a signal both fail the test.
void DemodTest::stopDaemon(const std::string& role) {
    auto it = daemons_.find(role);
    ASSERT_NE(it, daemons_.end());
    int status = it->second.stop();
    daemons_.erase(it);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the " << role << " daemon did not exit cleanly (wait status " << status << "):\n"
        << log(role);
}

void DemodTest::restartDaemon(const std::string& role, std::vector<std::string> extraArgs) {
    stopDaemon(role);
    startDaemon(role, std::move(extraArgs));
}

// Gives an empty text if there is no log yet, so it can be used in the message of a failed start.
std::string DemodTest::log(const std::string& role) const {
    gchar* text = nullptr;
    if (!g_file_get_contents(state_->file(role + ".log").c_str(), &text, nullptr, nullptr)) return "";
    std::string out = text;
    g_free(text);
    return out;
}

// The pointer is borrowed and valid until TearDown(). An unknown role throws.
GDBusConnection* DemodTest::connection(const std::string& role) const {
    return connections_.at(role).get();
}

// Sends every argument as a string: {"a", "b"} becomes a tuple of type "(ss)", and no arguments
// become "()". Other types need callWith().
Result<VariantPtr> DemodTest::call(const BusObject& object, const std::string& member, std::vector<std::string> args) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
    for (const auto& arg : args) g_variant_builder_add(&builder, "s", arg.c_str());
    return callWith(object, member, g_variant_builder_end(&builder));
}

Result<VariantPtr> DemodTest::callWith(const BusObject& object, const std::string& member, GVariant* parameters) {
    GDBusInterfaceInfo* info = interfaceInfo(object);
    GDBusMethodInfo* method = info != nullptr ? g_dbus_interface_info_lookup_method(info, member.c_str()) : nullptr;
    if (method == nullptr) {
        // The parameters arrive as a floating value that the D-Bus call would consume. As no call
        // is made here, the reference is taken and dropped so that the value is freed.
        g_variant_unref(g_variant_ref_sink(parameters));
        return fail(std::format("{} has no method {}", object.interface, member));
    }
    // Passed as the expected reply type, so an answer that does not match the interface XML comes
    // back as an error and not as a value.
    std::string signature = outSignature(method);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection(object.role), object.service.c_str(), object.path.c_str(), object.interface.c_str(), member.c_str(),
        parameters, G_VARIANT_TYPE(signature.c_str()), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMsec, nullptr, &error);
    if (reply == nullptr) return std::unexpected(callError(error));
    return VariantPtr(reply);
}

Result<std::string> DemodTest::text(const BusObject& object, const std::string& member, std::vector<std::string> args) {
    auto reply = call(object, member, std::move(args));
    if (!reply) return std::unexpected(reply.error());
    // Checked before unpacking, since g_variant_get() requires the format to match the value.
    if (!g_variant_is_of_type(reply->get(), G_VARIANT_TYPE("(s)"))) return fail(member + " does not answer text");
    const char* value = nullptr;
    g_variant_get(reply->get(), "(&s)", &value);
    return std::string(value);
}

// Turns errors into text too, so one comparison covers both outcomes. The image server's address
// is replaced, which makes answers comparable across runs and daemons: the address followed by
// "icons/a.png" becomes "IMAGES/icons/a.png".
std::string DemodTest::answer(const BusObject& object, const std::string& member, std::vector<std::string> args) {
    auto reply = text(object, member, std::move(args));
    if (!reply) return "error: " + reply.error().text();
    std::string out = *reply;
    const std::string& images = imagesURL(object.role);
    for (auto at = out.find(images); at != std::string::npos; at = out.find(images, at)) {
        out.replace(at, images.size(), "IMAGES/");
    }
    return out;
}

// Needs record() on the same object beforehand; otherwise no completion is seen and the wait runs
// to its limit. A refused call fails the test and gives an empty ID.
std::string DemodTest::runOperation(const BusObject& object, const std::string& member, std::vector<std::string> args) {
    auto id = text(object, member, std::move(args));
    if (!id) {
        ADD_FAILURE() << member << ": " << id.error().text();
        return "";
    }
    EXPECT_TRUE(waitForCompletion(*id)) << member << " " << *id << " did not complete";
    return *id;
}

void DemodTest::record(const BusObject& object) {
    GDBusConnection* bus = connection(object.role);
    // Leaves sender and member open, so every signal of this interface on this path is recorded.
    // This object is passed as plain data, which is why TearDown() has to unsubscribe.
    guint id = g_dbus_connection_signal_subscribe(bus, nullptr, object.interface.c_str(), nullptr, object.path.c_str(),
                                                  nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
    subscriptions_.emplace_back(bus, id);
    // A round trip, so that the match rule is in place before the test acts.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, CallTimeoutMsec, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
}

void DemodTest::onSignal(GDBusConnection*, const char*, const char*, const char* interface, const char* member,
                         GVariant* args, gpointer data) {
    auto& self = *static_cast<DemodTest*>(data);
    // GDBus only lends the arguments for the length of the callback, so a reference is kept.
    // Copies of the Signal share it.
    self.signals_.push_back({.interface = interface,
                             .member = member,
                             .signature = g_variant_get_type_string(args),
                             .args = std::shared_ptr<GVariant>(g_variant_ref(args), g_variant_unref)});
}

// Keeps the order of arrival, so the last entry is the latest signal of the operation.
std::vector<Signal> DemodTest::signalsOf(const std::string& operationID) const {
    std::vector<Signal> list;
    for (const auto& signal : signals_) {
        if (signal.id() == operationID) list.push_back(signal);
    }
    return list;
}

// The condition is checked before any waiting, so one that already holds returns at once. Signals
// and asynchronous replies are handled inside this loop, which is how the condition can change.
bool DemodTest::waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Wakes at least every 50 ms to look at the clock.
        GSource* tick = g_timeout_source_new(50);
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, context_);
        g_main_context_iteration(context_, TRUE);
        // Another event may have ended the iteration before the timer fired, so the timer is
        // removed here to keep them from piling up.
        g_source_destroy(tick);
        g_source_unref(tick);
    }
    return true;
}

// Looks through what has been recorded so far, so a completion that arrived before this call is
// found as well.
bool DemodTest::waitForCompletion(const std::string& operationID) {
    return waitFor([&] {
        auto list = signalsOf(operationID);
        return std::ranges::any_of(list, [](const Signal& s) { return s.member == "OperationCompleted"; });
    });
}

// The client shares the test's connection and holds its own reference to it, so its calls reach
// the same private bus as the test's.
std::unique_ptr<Client> DemodTest::client(const BusObject& object) const {
    Target target{.serviceName = object.service,
                  .objectPath = object.path,
                  .interfaceName = object.interface,
                  .bus = object.role == "system" ? BusKind::System : BusKind::Session};
    return std::make_unique<Client>(target, GObjectPtr<GDBusConnection>::ref(connection(object.role)));
}

// The SystemOS object is reached over the system bus, so the role is fixed here.
std::unique_ptr<SystemOSClient> DemodTest::osClient() const {
    Target target{.serviceName = SystemOS.service,
                  .objectPath = SystemOS.path,
                  .interfaceName = SystemOS.interface,
                  .bus = BusKind::System};
    return std::make_unique<SystemOSClient>(target, GObjectPtr<GDBusConnection>::ref(connection("system")));
}

}  // namespace store::testing
