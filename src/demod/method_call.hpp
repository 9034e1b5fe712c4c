#pragma once

// One incoming method call and its answer. Every call is answered exactly
// once; the method's injected faults shape the answer.

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "demod/faults.hpp"

namespace store::demod {

// The error name of every refusal; clients show its message.
inline constexpr const char* FailedError = "io.marrowdale.Store.Error.Failed";

class MethodCall {
public:
    // Told the outcome of the call once it is answered: "ok", or the error text.
    using OnAnswered = std::function<void(std::string_view outcome)>;

    // Takes over the invocation's reference.
    MethodCall(GDBusMethodInvocation* invocation, MethodFault fault, OnAnswered onAnswered = {});
    MethodCall(const MethodCall&) = delete;
    MethodCall& operator=(const MethodCall&) = delete;
    // A call left unanswered gets an error rather than a client left waiting.
    ~MethodCall();

    std::string_view member() const;
    // The string argument at index; the bus has checked the types against the interface.
    std::string text(std::size_t index) const;
    bool flag(std::size_t index) const;

    void replyText(std::string_view text);
    void replyBool(bool value);
    void replyNothing();
    void replyError(std::string_view message);

    // A service's answer: the value, or its error as the error reply.
    void reply(const Result<std::string>& result);
    void reply(const Result<bool>& result);
    void reply(const Status& result);

private:
    void send(GVariant* body);

    GDBusMethodInvocation* invocation_;
    MethodFault fault_;
    OnAnswered onAnswered_;
};

}  // namespace store::demod
