/*
 * Collects the faults to inject, by method name, and hands them out call by call. The add
 * functions parse one option value each and merge it into that method's entry, so several faults
 * can pile up on one method. Names are mostly taken as they come, since check compares them with
 * the served interfaces later and must run before the plan is relied on.
 */
#include "demod/faults.hpp"

#include <charconv>
#include <format>

namespace store::demod {
namespace {

// Splits "METHOD:VALUE" at its first colon.
Result<std::pair<std::string_view, std::string_view>> split(std::string_view value, std::string_view what) {
    // "Upgrade:no space: 3 MB left" gives "Upgrade" and "no space: 3 MB left". The value may be
    // empty, the method may not. Both parts are views into the caller's text and last only as long
    // as it does.
    auto colon = value.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return fail(std::format("\"{}\" is not METHOD:{}", value, what));
    }
    return std::pair{value.substr(0, colon), value.substr(colon + 1)};
}

GDBusMethodInfo* findMethod(const std::vector<GDBusInterfaceInfo*>& interfaces, const std::string& name) {
    for (GDBusInterfaceInfo* info : interfaces) {
        if (GDBusMethodInfo* method = g_dbus_interface_info_lookup_method(info, name.c_str())) return method;
    }
    return nullptr;
}

// The argument array ends with a null pointer, so an empty second place means exactly one result.
bool answersOneString(const GDBusMethodInfo* method) {
    return method->out_args != nullptr && method->out_args[0] != nullptr && method->out_args[1] == nullptr &&
           std::string_view(method->out_args[0]->signature) == "s";
}

}  // namespace

Status FaultPlan::addFailure(std::string_view value) {
    auto parts = split(value, "MESSAGE");
    if (!parts) return std::unexpected(parts.error());
    // A second failure for the same method replaces the first and leaves its other faults alone.
    method(parts->first).failure = std::string(parts->second);
    return {};
}

Status FaultPlan::addDelay(std::string_view value) {
    auto parts = split(value, "MILLISECONDS");
    if (!parts) return std::unexpected(parts.error());
    auto text = parts->second;
    unsigned milliseconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    // The whole text must be digits: "250" is 250 ms, but "250ms" stops early, and an empty text,
    // "-5" or a number too large for unsigned gives an error. The plan is unchanged then.
    if (error != std::errc() || end != text.data() + text.size()) {
        return fail(std::format("\"{}\" is not a number of milliseconds", text));
    }
    method(parts->first).delay = std::chrono::milliseconds(milliseconds);
    return {};
}

Status FaultPlan::addMalformed(std::string_view name) {
    if (name.empty()) return fail("no method named");
    method(name).malformed = true;
    return {};
}

Status FaultPlan::addWrongReply(std::string_view name) {
    if (name.empty()) return fail("no method named");
    method(name).wrongReply = true;
    return {};
}

Status FaultPlan::addHang(std::string_view name) {
    if (name.empty()) return fail("no method named");
    // The wildcard is a flag of its own and not an entry, or check would look for a method called
    // "*" and refuse it.
    if (name == "*") {
        hangAll_ = true;
    } else {
        method(name).hang = true;
    }
    return {};
}

Status FaultPlan::addOperationFailure(std::string_view value) {
    auto parts = split(value, "MESSAGE");
    if (!parts) return std::unexpected(parts.error());
    auto name = parts->first;
    // Names are limited here already, but check still requires the method on one of the served
    // interfaces.
    if (name != "Upgrade" && name != "Rollback" && name != "SwitchChannel") {
        return fail(std::format("{} is not an image operation (Upgrade, Rollback, SwitchChannel)", name));
    }
    method(name).operationFailure = std::string(parts->second);
    return {};
}

Status FaultPlan::check(const std::vector<GDBusInterfaceInfo*>& interfaces) const {
    for (const auto& [name, fault] : methods_) {
        GDBusMethodInfo* info = findMethod(interfaces, name);
        if (info == nullptr) return fail(std::format("no method {} on this daemon", name));
        // Malformed JSON can only stand in for a reply that is a single string; other faults fit
        // any method.
        if (fault.malformed && !answersOneString(info)) {
            return fail(std::format("{} does not answer with text, so it cannot answer malformed JSON", name));
        }
    }
    return {};
}

MethodFault FaultPlan::forMethod(std::string_view member) const {
    // The caller gets a copy, so applying the wildcard leaves the stored entry as it was. A method
    // without an entry has no fault unless everything hangs.
    auto it = methods_.find(member);
    MethodFault fault = it != methods_.end() ? it->second : MethodFault{};
    fault.hang = fault.hang || hangAll_;
    return fault;
}

// Creates a faultless entry at the first mention, so callers can set one member without caring
// whether the method is known.
MethodFault& FaultPlan::method(std::string_view member) {
    auto it = methods_.find(member);
    if (it == methods_.end()) it = methods_.emplace(std::string(member), MethodFault{}).first;
    return it->second;
}

}  // namespace store::demod
