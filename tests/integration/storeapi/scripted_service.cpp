/*
 * Plays a D-Bus daemon whose replies a test dictates. start() launches a thread that connects to
 * the bus, registers the objects and claims the name, and returns once that has worked or failed.
 * The thread's main loop then passes each incoming call to handle(), which records it, picks the
 * answer scripted for its path and member, and gives the finished message to send(). Tests script
 * answers and read the record from their own thread, so mu_ guards that shared state. The
 * destructor ends the loop and joins the thread.
 */
#include "scripted_service.hpp"

#include <gtest/gtest.h>

#include <format>
#include <future>

namespace store::testing {

namespace {

// Takes over a floating or an owned reference without adding one, so results of g_variant_new can
// be passed in directly. Copies of an Answer then share the body, and the last one frees it.
std::shared_ptr<GVariant> keep(GVariant* value) {
    if (value == nullptr) return nullptr;
    return std::shared_ptr<GVariant>(g_variant_take_ref(value), g_variant_unref);
}

// Needs a non-null error, which it frees; only the message text survives.
Error takeError(GError* error) {
    Error out(error->message);
    g_error_free(error);
    return out;
}

// Builds the reply type that the interface file declares: one out argument of type s gives "(s)",
// and none gives "()".
std::string outSignature(GDBusMethodInvocation* invocation) {
    std::string signature = "(";
    const GDBusMethodInfo* method = g_dbus_method_invocation_get_method_info(invocation);
    for (GDBusArgInfo** arg = method->out_args; arg != nullptr && *arg != nullptr; ++arg) signature += (*arg)->signature;
    return signature + ")";
}

// Expects string arguments only. Each child comes with its own reference, so its text is copied
// before that is dropped.
std::vector<std::string> stringArgs(GVariant* parameters) {
    std::vector<std::string> args;
    for (size_t i = 0; i < g_variant_n_children(parameters); ++i) {
        GVariant* arg = g_variant_get_child_value(parameters, i);
        args.emplace_back(g_variant_get_string(arg, nullptr));
        g_variant_unref(arg);
    }
    return args;
}

}  // namespace

Answer Answer::reply(GVariant* body) {
    Answer a;
    a.body_ = keep(body);
    return a;
}

// Differs from reply() only in its kind, which exempts the body from the type check in handle().
Answer Answer::malformed(GVariant* body) {
    Answer a = reply(body);
    a.kind_ = Kind::Malformed;
    return a;
}

Answer Answer::error(const std::string& name, const std::string& message) {
    return errorWithBody(name, g_variant_new("(s)", message.c_str()));
}

// A null body makes an error reply without arguments.
Answer Answer::errorWithBody(const std::string& name, GVariant* body) {
    Answer a;
    a.kind_ = Kind::Error;
    a.errorName_ = name;
    a.body_ = keep(body);
    return a;
}

// Carries no body; handle() builds one from the first argument of the call.
Answer Answer::echo() {
    Answer a;
    a.kind_ = Kind::Echo;
    return a;
}

// Works on a copy, so the answer it is called on keeps its own delay.
Answer Answer::after(std::chrono::milliseconds delay) const {
    Answer a = *this;
    a.delay_ = delay;
    return a;
}

// loop_ is built on context_, so context_ has to be initialised first. A private context keeps the
// service running whatever the test thread does with its own main loop.
ScriptedService::ScriptedService(std::string busAddress, std::string name, std::vector<Object> objects)
    : busAddress_(std::move(busAddress)),
      name_(std::move(name)),
      objects_(std::move(objects)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {}

Result<std::unique_ptr<ScriptedService>> ScriptedService::start(const std::string& busAddress,
                                                                const std::string& name,
                                                                std::vector<Object> objects) {
    std::unique_ptr<ScriptedService> service(new ScriptedService(busAddress, name, std::move(objects)));
    std::promise<Status> ready;
    auto served = ready.get_future();
    // The promise is captured by reference, which works because start() waits on its future before
    // returning. If serve() fails, the thread skips the loop, leaves the bus and ends, so the
    // destructor's join completes as well.
    service->thread_ = std::thread([s = service.get(), &ready] {
        // Method calls are dispatched to the context that was the thread's
        // default when the objects were registered.
        g_main_context_push_thread_default(s->context_);
        Status status = s->serve();
        ready.set_value(status);
        if (status) g_main_loop_run(s->loop_);
        s->leave();
        g_main_context_pop_thread_default(s->context_);
    });
    Status status = served.get();
    if (!status) return std::unexpected(status.error());
    return service;
}

ScriptedService::~ScriptedService() {
    // Quit from inside the loop: a quit that comes before the service thread
    // has started running it would be lost, and the join would wait for ever.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    // The service thread uses conn_ until the end of leave(), so the connection may be dropped
    // only after the join.
    conn_.reset();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

Status ScriptedService::serve() {
    GError* error = nullptr;
    conn_ = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!conn_) return std::unexpected(takeError(error));

    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
           GDBusMethodInvocation* invocation,
           gpointer self) { static_cast<ScriptedService*>(self)->handle(invocation); },
        nullptr, nullptr, {}};
    // The objects are registered before the name is requested, so a client that sees the name
    // owned also finds them in place.
    for (const auto& object : objects_) {
        std::string file = std::string(STORE_DBUS_INTERFACES) + "/" + object.interfaceName + ".xml";
        gchar* xml = nullptr;
        if (!g_file_get_contents(file.c_str(), &xml, nullptr, &error)) return std::unexpected(takeError(error));
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
        g_free(xml);
        if (node == nullptr) return std::unexpected(takeError(error));
        // Points into node, so node must be kept until the registration has taken its own
        // reference.
        GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, object.interfaceName.c_str());
        guint id = interface == nullptr ? 0
                                        : g_dbus_connection_register_object(conn_.get(), object.path.c_str(), interface,
                                                                            &vtable, this, nullptr, &error);
        g_dbus_node_info_unref(node);
        // Tested before id, because a missing interface also gives id 0 but sets no error for
        // takeError() to read.
        if (interface == nullptr) return fail(file + " lacks its interface");
        if (id == 0) return std::unexpected(takeError(error));
    }

    GVariant* owned = g_dbus_connection_call_sync(conn_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name_.c_str(), 4u /* do not queue */),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (owned == nullptr) return std::unexpected(takeError(error));
    guint32 result = 0;
    g_variant_get(owned, "(u)", &result);
    g_variant_unref(owned);
    // The bus answers 1 when this connection becomes the primary owner. If another peer has the
    // name, the do-not-queue flag makes it answer 3, and the start fails instead of waiting in
    // line.
    if (result != 1) return fail(std::format("{} is owned by another peer", name_));
    return {};
}

// Runs on the service thread after a failed serve() too, so there may be no connection, or no name
// to release; the outcome of the release is ignored.
void ScriptedService::leave() {
    if (!conn_) return;
    // Releasing the name first lets a successor take it at once.
    GVariant* released = g_dbus_connection_call_sync(conn_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "ReleaseName",
                                                     g_variant_new("(s)", name_.c_str()), nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (released != nullptr) g_variant_unref(released);
    g_dbus_connection_close_sync(conn_.get(), nullptr, nullptr);
}

void ScriptedService::handle(GDBusMethodInvocation* invocation) {
    std::string path = g_dbus_method_invocation_get_object_path(invocation);
    std::string member = g_dbus_method_invocation_get_method_name(invocation);
    std::vector<std::string> args = stringArgs(g_dbus_method_invocation_get_parameters(invocation));
    // Stands unless a scripted answer is found, so a call nobody scripted fails at once instead of
    // leaving the client to time out.
    Answer answer = Answer::error("org.freedesktop.DBus.Error.Failed", "no answer scripted for " + member);
    {
        // The answer is copied out under the lock, so the test may rescript or reset while the
        // reply is being built. Recording comes before sending, so a client that has its reply can
        // rely on the call being in calls().
        std::lock_guard lock(mu_);
        calls_.push_back({path, member, args});
        senders_.emplace_back(g_dbus_method_invocation_get_sender(invocation));
        if (auto found = answers_.find({path, member}); found != answers_.end()) answer = found->second;
    }

    // The reply is built by hand: GDBus would refuse to send a body of the
    // wrong type or an error without a message.
    GDBusMessage* call = g_dbus_method_invocation_get_message(invocation);
    auto reply = GObjectPtr<GDBusMessage>::adopt(g_dbus_message_new_method_reply(call));
    std::shared_ptr<GVariant> body = answer.body_;
    switch (answer.kind_) {
        case Answer::Kind::Reply:
            // A mismatch marks the test as failed, but the reply is still sent so that the client
            // does not hang.
            EXPECT_EQ(g_variant_get_type_string(body.get()), outSignature(invocation))
                << member << " answered off its interface";
            break;
        case Answer::Kind::Malformed:
            break;
        case Answer::Kind::Error:
            g_dbus_message_set_message_type(reply.get(), G_DBUS_MESSAGE_TYPE_ERROR);
            g_dbus_message_set_error_name(reply.get(), answer.errorName_.c_str());
            break;
        case Answer::Kind::Echo:
            body = keep(g_variant_new("(s)", args.empty() ? "" : args.front().c_str()));
            break;
    }
    // An empty tuple is sent as a message without a body.
    if (body && g_variant_n_children(body.get()) > 0) g_dbus_message_set_body(reply.get(), body.get());
    // GDBus's own return functions would consume the invocation; with a reply built by hand, this
    // handler has to drop the reference.
    g_object_unref(invocation);
    send(std::move(reply), answer.delay_);
}

void ScriptedService::send(GObjectPtr<GDBusMessage> reply, std::chrono::milliseconds delay) {
    struct Pending {
        GDBusConnection* conn;
        GObjectPtr<GDBusMessage> reply;
    };
    auto sendNow = [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        g_dbus_connection_send_message(pending->conn, pending->reply.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                       nullptr);
        return G_SOURCE_REMOVE;
    };
    auto* pending = new Pending{conn_.get(), std::move(reply)};
    // An undelayed reply goes out directly. A delayed one waits on a timer without blocking the
    // loop, so with a delay of 200 ms a later call can be answered first.
    if (delay.count() == 0) {
        sendNow(pending);
        delete pending;
        return;
    }
    GSource* timer = g_timeout_source_new(static_cast<guint>(delay.count()));
    // The destroy function frees pending after the timer has fired, or when the context is
    // destroyed with the timer still waiting.
    g_source_set_callback(timer, sendNow, pending, [](gpointer data) { delete static_cast<Pending*>(data); });
    g_source_attach(timer, context_);
    g_source_unref(timer);
}

// The answer serves every later call to this path and member until it is replaced or reset()
// clears it.
void ScriptedService::answer(const std::string& path, const std::string& member, Answer answer) {
    std::lock_guard lock(mu_);
    answers_.insert_or_assign({path, member}, std::move(answer));
}

// Delayed replies already handed to send() are not recalled.
void ScriptedService::reset() {
    std::lock_guard lock(mu_);
    answers_.clear();
    calls_.clear();
    senders_.clear();
}

std::vector<Call> ScriptedService::calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

std::vector<std::string> ScriptedService::senders() const {
    std::lock_guard lock(mu_);
    return senders_;
}

// A null destination broadcasts the signal. A floating args is consumed by the call, and a failure
// to emit is not reported.
void ScriptedService::emit(const std::string& path, const std::string& interfaceName, const std::string& member,
                           GVariant* args, const char* destination) {
    g_dbus_connection_emit_signal(conn_.get(), destination, path.c_str(), interfaceName.c_str(), member.c_str(), args,
                                  nullptr);
}

}  // namespace store::testing
