#pragma once

// How an app's description text is split into plain, bold and link runs. No
// GTK: tested without a display.
//
//   splitDescription("See **new** https://a.example/x).")
//   → {Plain "See "}, {Bold "new"}, {Plain " "}, {Link "https://a.example/x"}, {Plain ")."}

#include <string>
#include <string_view>
#include <vector>

namespace store::ui {

struct DescriptionRun {
    enum class Kind { Plain, Bold, Link };
    Kind kind = Kind::Plain;
    std::string text;
    bool operator==(const DescriptionRun&) const = default;
};

// Text between pairs of "**" is bold (an unmatched "**" makes the rest bold);
// "http://" and "https://" addresses in plain text are links, ending before
// whitespace and without trailing ")", ".", ",", "!" or "?". Runs are never
// empty. Linear in the length of the text.
std::vector<DescriptionRun> splitDescription(std::string_view text);

// Byte index of the first web address in text, or -1.
std::ptrdiff_t nextURL(std::string_view text);

// Length in bytes of the address that starts text, up to whitespace.
std::size_t urlLen(std::string_view text);

}  // namespace store::ui
