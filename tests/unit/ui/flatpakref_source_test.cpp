// Which .flatpakref a dropped text names.

#include <gtest/gtest.h>

#include <string>

#include "ui/rules/flatpakref_source.hpp"

namespace store::ui {
namespace {

// The text is judged line by line. Surrounding white space is ignored, but the rest of the line
// must be the address alone, and an empty result means that no line qualified.
TEST(FlatpakrefSource, OfADroppedText) {
    struct Case {
        const char* what;
        std::string text;
        std::string want;
    };
    // In the case with several lines, the second ends in .flatpakref but is passed over for its
    // malformed file address, so the third is the answer and the fourth does not matter.
    const Case cases[] = {
        {"an address behind the scheme", "flatpak+https://dl.example/paint.flatpakref",
         "https://dl.example/paint.flatpakref"},
        {"a link ending in a line feed", "https://dl.example/paint.flatpakref\r\n",
         "https://dl.example/paint.flatpakref"},
        {"spaces around it", "  /tmp/paint.flatpakref\t", "/tmp/paint.flatpakref"},
        {"a file address, decoded", "file:///tmp/My%20Paint.flatpakref", "/tmp/My Paint.flatpakref"},
        {"the first line that names one", "see below\nfile://[bad.flatpakref\nb.flatpakref\nc.flatpakref",
         "b.flatpakref"},
        {"prose around the address", "get it at https://dl.example/paint.flatpakref today", ""},
        {"another kind of file", "/tmp/paint.flatpakrepo", ""},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flatpakrefSourceOfText(c.text), c.want);
    }
}

}  // namespace
}  // namespace store::ui
