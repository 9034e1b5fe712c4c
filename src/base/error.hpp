#pragma once

// Errors are values: a text, and for a wrapped error the error it wraps.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace store {

class Error {
public:
    explicit Error(std::string text);
    // An error with its own text that keeps cause reachable through is().
    Error(std::string text, Error cause);

    // An error whose text is "prefix: " followed by the cause's text; the
    // cause stays reachable through cause() and is().
    static Error wrap(std::string_view prefix, Error cause);

    const std::string& text() const { return text_; }
    const Error* cause() const { return cause_.get(); }

    // True when this error or any error it wraps has the same text as target.
    bool is(const Error& target) const;

private:
    std::string text_;
    std::shared_ptr<const Error> cause_;
};

template <class T>
using Result = std::expected<T, Error>;

// The result of a call that returns nothing but may fail.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected(Error(std::move(text)));
}

}  // namespace store
