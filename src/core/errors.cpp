/*
 * Classifies errors by the sentinels they match, and wraps ErrInvalidScope so a message naming the
 * scope still matches.
 */
#include "core/errors.hpp"

#include "base/quote.hpp"
#include "storeapi/bus_call.hpp"

namespace store {

bool daemonAbsent(const Error& err) {
    return err.is(ErrDaemonUnavailable) || err.is(ErrNameHasNoOwner);
}

Error invalidScope(const Scope& scope) {
    return Error(ErrInvalidScope.text() + ": " + quoteText(scope), ErrInvalidScope);
}

}  // namespace store
