/*
 * Wrapped errors form a chain that is() walks from the outermost inwards, comparing whole texts
 * and not identities.
 */
#include "base/error.hpp"

namespace store {

Error::Error(std::string text) : text_(std::move(text)) {}

Error::Error(std::string text, Error cause)
    : text_(std::move(text)), cause_(std::make_shared<const Error>(std::move(cause))) {}

Error Error::wrap(std::string_view prefix, Error cause) {
    // Built first, because the next line moves cause away.
    std::string text = std::string(prefix) + ": " + cause.text_;
    return Error(std::move(text), std::move(cause));
}

bool Error::is(const Error& target) const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
        if (e->text_ == target.text_) return true;
    }
    return false;
}

}  // namespace store
