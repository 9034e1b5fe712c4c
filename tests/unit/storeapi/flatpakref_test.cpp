/*
 * Checks the reader of flatpakref files, a line-based text of [group] headers and key=value pairs.
 * One table gives texts with the record each must produce, a second gives texts without a usable
 * name, which fail with the same message. The last test walks the edge of the line length limit
 * byte by byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "storeapi/flatpakref.hpp"

namespace store {
namespace {

// One text serves for each way the name can be missing, an empty input included.
constexpr const char* MissingName = "not a valid flatpakref: missing [Flatpak Ref] Name";

TEST(ParseFlatpakRef, ReadsTheFlatpakRefGroup) {
    // Group headers and keys match in any case, and a line is split at its first "=", so the URL
    // keeps "a=b?c=d". Without a title, the part of the name after the last dot is used:
    // org.gnome.Maps gives "Maps". If nothing follows that dot, or there is none, the whole name
    // is the title. IsRuntime is set by the word true alone, in any case.
    struct {
        const char* what;
        std::string text;
        FlatpakRef read;
    } cases[] = {
        {"a typical file",
         "[Flatpak Ref]\n"
         "Title=GNU Image Manipulation Program\n"
         "Name=org.gimp.GIMP\n"
         "Branch=stable\n"
         "Url=https://example.org/repo/\n"
         "SuggestRemoteName=flathub\n"
         "GPGKey=mQINBFlD2sABEADsiUZUOYBg1UdDaWkEdJYkTSZD68214m8Q1fbrP5AptaUfCl8KYKFMNoAJ\n"
         "RuntimeRepo=https://example.org/repo/flathub.flatpakrepo\n"
         "IsRuntime=false\n",
         {.Name = "org.gimp.GIMP",
          .Title = "GNU Image Manipulation Program",
          .Branch = "stable",
          .URL = "https://example.org/repo/",
          .SuggestRemoteName = "flathub"}},
        {"header in lower case, keys in upper case, spaces around = and CRLF line ends",
         "[flatpak ref]\r\nNAME = org.gnome.Maps\r\nBRANCH  =  stable \r\n  URL=https://example.org/a=b?c=d  \r\n",
         {.Name = "org.gnome.Maps", .Title = "Maps", .Branch = "stable", .URL = "https://example.org/a=b?c=d"}},
        {"a name that ends with a dot is its own title", "[Flatpak Ref]\nName=org.example.",
         {.Name = "org.example.", .Title = "org.example."}},
        {"a name without a dot is its own title", "[Flatpak Ref]\nName=gimp", {.Name = "gimp", .Title = "gimp"}},
        {"isruntime true in capitals", "[Flatpak Ref]\nName=org.gtk.Gtk3theme.Adwaita\nIsRuntime=TRUE",
         {.Name = "org.gtk.Gtk3theme.Adwaita", .Title = "Adwaita", .IsRuntime = true}},
        {"isruntime yes is false", "[Flatpak Ref]\nName=a.b\nIsRuntime=yes", {.Name = "a.b", .Title = "b"}},
        {"isruntime 1 is false", "[Flatpak Ref]\nName=a.b\nIsRuntime=1", {.Name = "a.b", .Title = "b"}},
        {"comments are skipped even with =", "[Flatpak Ref]\n# Name=wrong.one\n; Title=Wrong\n  #Branch=x\nName=a.b",
         {.Name = "a.b", .Title = "b"}},
        {"lines without = and other groups are skipped; a later group header resumes",
         "Name=before.any\n[Flatpak Ref]\nnonsense\n[Other]\nName=other.group\nTitle=Other\n"
         "[FLATPAK REF]\nName=a.b\n",
         {.Name = "a.b", .Title = "b"}},
        {"a key that repeats overwrites", "[Flatpak Ref]\nName=first.one\nName=second.one\nBranch=\n",
         {.Name = "second.one", .Title = "one"}},
        {"an empty value for title falls back to the name", "[Flatpak Ref]\nTitle=\nName=io.Foo",
         {.Name = "io.Foo", .Title = "Foo"}},
        {"white space inside the header does not match", "[ Flatpak Ref ]\nName=a.b\n[Flatpak Ref]\nBranch=x\nName=c.d",
         {.Name = "c.d", .Title = "d", .Branch = "x"}},
    };
    for (const auto& c : cases) {
        auto ref = ParseFlatpakRef(c.text);
        // Ends the test at the first text that fails, since the next line dereferences the result.
        ASSERT_TRUE(ref) << c.what << ": " << ref.error().text();
        EXPECT_EQ(*ref, c.read) << c.what;
    }
}

TEST(ParseFlatpakRef, FailsWithoutAName) {
    // A name does not count when it is empty, commented out, under another group or before the
    // first header.
    for (const char* text : {"", "\n\n", "[Flatpak Ref]\n", "[Flatpak Ref]\nName=\nTitle=T",
                             "[Flatpak Repo]\nName=org.example.App", "Name=org.example.App\n",
                             "[Flatpak Ref]\n#Name=org.example.App"}) {
        auto ref = ParseFlatpakRef(text);
        ASSERT_FALSE(ref) << text;
        EXPECT_EQ(ref.error().text(), MissingName);
    }
}

TEST(ParseFlatpakRef, LinesUpTo64KiBIncludingTheLineEnd) {
    // The text stops within the title line, so the number of bytes appended decides how long that
    // line gets.
    const std::string head = "[Flatpak Ref]\nName=a.b\nTitle=";
    auto withTitleLine = [&](std::size_t titleBytes, const char* end) {
        return head + std::string(titleBytes, 't') + end + "Branch=x\n";
    };
    // "Title=" is 6 bytes, so a title of 65,529 bytes fills the line with "\n".
    auto fits = ParseFlatpakRef(withTitleLine(65529, "\n"));
    ASSERT_TRUE(fits) << fits.error().text();
    EXPECT_EQ(fits->Title.size(), 65529u);
    // The branch comes after the long line, so this shows that reading went on behind it.
    EXPECT_EQ(fits->Branch, "x");

    // The limit is 65,536 bytes. The first two lines are one byte over it: 6 + 65,530 + 1 and 6 +
    // 65,529 + 2, as "\r" counts too. The third has 70,006 bytes and no line end.
    for (auto tooLong : {withTitleLine(65530, "\n"), withTitleLine(65529, "\r\n"), head + std::string(70000, 't')}) {
        auto ref = ParseFlatpakRef(tooLong);
        ASSERT_FALSE(ref);
        EXPECT_EQ(ref.error().text(), "read flatpakref: line too long");
    }

    // 6 + 65,530 bytes make exactly 65,536, which fits because no line end has to be counted.
    auto lastLine = ParseFlatpakRef(head + std::string(65530, 't'));
    ASSERT_TRUE(lastLine) << "a last line of 65,536 bytes without a line end fits";
}

}  // namespace
}  // namespace store
