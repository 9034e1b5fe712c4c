/*
 * Wraps one GDBus invocation and gives it up through a single answer. Value replies build an
 * argument tuple and pass through send, while errors go out in replyError. Both then clear
 * invocation_, which turns later replies into no-ops and tells the destructor that nothing is
 * owed. The argument readers use invocation_ unchecked, so they must be called before the answer.
 */
#include "demod/method_call.hpp"

#include "base/gobject_ptr.hpp"

namespace store::demod {

MethodCall::MethodCall(GDBusMethodInvocation* invocation, MethodFault fault, OnAnswered onAnswered)
    : invocation_(invocation), fault_(std::move(fault)), onAnswered_(std::move(onAnswered)) {}

MethodCall::~MethodCall() {
    if (invocation_ != nullptr) replyError("the daemon did not answer this call");
}

std::string_view MethodCall::member() const {
    return g_dbus_method_invocation_get_method_name(invocation_);
}

std::string MethodCall::text(std::size_t index) const {
    GVariant* parameters = g_dbus_method_invocation_get_parameters(invocation_);
    const char* value = nullptr;
    // "&s" borrows the text from the parameters; returning it as a std::string makes the copy.
    g_variant_get_child(parameters, index, "&s", &value);
    return value;
}

bool MethodCall::flag(std::size_t index) const {
    GVariant* parameters = g_dbus_method_invocation_get_parameters(invocation_);
    // GLib writes a gboolean, which is as wide as an int, so a bool's address would not do here.
    gboolean value = FALSE;
    g_variant_get_child(parameters, index, "b", &value);
    return value;
}

// A wrong-reply fault wins over a malformed one, because send then discards this body.
void MethodCall::replyText(std::string_view text) {
    // Cut short, as a reply lost halfway would be.
    std::string body = fault_.malformed ? std::string(R"({"malformed": [)") : std::string(text);
    send(g_variant_new("(s)", body.c_str()));
}

void MethodCall::replyBool(bool value) {
    send(g_variant_new("(b)", value));
}

void MethodCall::replyNothing() {
    send(nullptr);
}

void MethodCall::replyError(std::string_view message) {
    if (invocation_ == nullptr) return;
    std::string text(message);
    // This call consumes the invocation's reference, hence the null that follows. Errors bypass
    // send, so neither reply fault alters them.
    g_dbus_method_invocation_return_dbus_error(invocation_, FailedError, text.c_str());
    invocation_ = nullptr;
    if (onAnswered_) onAnswered_(text);
}

void MethodCall::reply(const Result<std::string>& result) {
    result ? replyText(*result) : replyError(result.error().text());
}

void MethodCall::reply(const Result<bool>& result) {
    result ? replyBool(*result) : replyError(result.error().text());
}

void MethodCall::reply(const Status& result) {
    result ? replyNothing() : replyError(result.error().text());
}

void MethodCall::send(GVariant* body) {
    if (invocation_ == nullptr) return;
    // Faulty replies are reported as "ok" too: the fault changes only what the client receives.
    if (onAnswered_) onAnswered_("ok");
    if (!fault_.wrongReply) {
        g_dbus_method_invocation_return_value(invocation_, body);
        invocation_ = nullptr;
        return;
    }
    // GDBus refuses to send a reply that contradicts the interface, so the
    // wrong one is built by hand: a number where text, a boolean or nothing
    // belongs.
    if (body != nullptr) g_variant_unref(g_variant_ref_sink(body));
    auto message = GObjectPtr<GDBusMessage>::adopt(
        g_dbus_message_new_method_reply(g_dbus_method_invocation_get_message(invocation_)));
    g_dbus_message_set_body(message.get(), g_variant_new("(u)", 0u));
    g_dbus_connection_send_message(g_dbus_method_invocation_get_connection(invocation_), message.get(),
                                   G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    // Sending on the connection directly does not consume the invocation, so its reference is
    // dropped here.
    g_object_unref(std::exchange(invocation_, nullptr));
}

}  // namespace store::demod
