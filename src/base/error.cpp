#include "base/error.hpp"

namespace store {

Error::Error(std::string text) : text_(std::move(text)) {}

Error Error::wrap(std::string_view prefix, Error cause) {
    Error wrapped(std::string(prefix) + ": " + cause.text_);
    wrapped.cause_ = std::make_shared<const Error>(std::move(cause));
    return wrapped;
}

bool Error::is(const Error& target) const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
        if (e->text_ == target.text_) return true;
    }
    return false;
}

}  // namespace store
