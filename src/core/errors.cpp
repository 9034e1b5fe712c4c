#include "core/errors.hpp"

#include "base/quote.hpp"

namespace store {

Error invalidScope(const Scope& scope) {
    return Error(ErrInvalidScope.text() + ": " + quoteText(scope), ErrInvalidScope);
}

}  // namespace store
