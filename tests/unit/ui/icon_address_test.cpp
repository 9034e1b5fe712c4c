/*
 * Decides where an icon comes from and where its copy is kept on disk. PickURL chooses an address
 * from a map of sizes, iconExt takes the image extension from an address, iconFilePath turns
 * directory and address into a file name, and iconCacheDir finds the directory from the
 * environment. Apart from that last step the results depend on the arguments alone.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/scoped_env.hpp"
#include "ui/fetch/icon_address.hpp"

namespace store::ui {
namespace {

TEST(IconExt, KeepsOnlyImageExtensionsWithTheirCase) {
    struct Case {
        const char* address;
        // Query and fragment are cut off before the extension is sought: app.png?size=64 gives
        // .png, while icon?format=.png gives nothing.
        const char* ext;
    };
    const Case cases[] = {
        {"https://example.org/icons/app.png?size=64", ".png"},
        {"https://example.org/shot.PNG", ".PNG"},
        {"https://example.org/photo.jpeg", ".jpeg"},
        {"https://example.org/photo.JpG", ".JpG"},
        {"https://example.org/logo.svg#layer", ".svg"},
        {"https://example.org/app.webp#x?y", ".webp"},
        {"https://example.org/anim.gif", ""},
        {"https://example.org/file.tar.xz2", ""},
        // The last dot is six characters from the end: too far for an extension.
        {"https://example.org/pic.jpegxx", ""},
        {"https://example.org/icon", ""},
        {"https://example.org/", ""},
        {"https://example.org/icon?format=.png", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(iconExt(c.address), c.ext) << c.address;
}

TEST(IconFilePath, IsTheSha1OfTheWholeAddressPlusItsExtension) {
    struct Case {
        const char* address;
        // Forty hex digits, then the extension iconExt finds for the same address; with none, as
        // for anim.gif, the digits stand alone.
        const char* name;
    };
    const Case cases[] = {
        {"https://example.org/icons/app.png?size=64", "ba0924ea7f0217e877b559b6a01984b71ac2f230.png"},
        {"https://example.org/shot.PNG", "f28e38ee323d34985e0de77e1a1ea5e84c0d66f6.PNG"},
        {"https://example.org/app.webp#x", "7f3e45e0a0698526402b4f1c4bb0b97144e4d5b1.webp"},
        {"https://example.org/anim.gif", "5be99cc2b48f32379a3bf356be380966007bd561"},
        {"https://example.org/file.tar.xz2", "f7c36d35a0e81af0275b4fe2e147c6a87802ee97"},
        {"https://example.org/", "166d9d911dbbe419d479a9900b2cb85e6e46aa2d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iconFilePath("/cache/icons", c.address), std::string("/cache/icons/") + c.name) << c.address;
    }
}

TEST(PickURL, TakesTheNearestSizeWithAnAddressElseTheSingleOne) {
    struct Case {
        const char* name;
        IconMap urls;
        const char* single;
        // Distance decides: 32 is 32 away from 64 and 128 is 64 away, so a32 wins. If the nearest
        // size has an empty address, the single one is used, not the next size. 64 - INT64_MIN
        // does not fit a signed 64-bit integer, so the distance must be taken without overflow for
        // a48 to win.
        int target;
        const char* want;
    };
    const Case cases[] = {
        {"nearer below", {{32, "a32"}, {128, "a128"}}, "one", 64, "a32"},
        {"exact", {{32, "a32"}, {128, "a128"}}, "one", 128, "a128"},
        {"only larger", {{256, "a256"}}, "one", 64, "a256"},
        {"nearest has no address", {{64, ""}, {512, "a512"}}, "one", 64, "one"},
        {"empty map", {}, "one", 64, "one"},
        {"nothing at all", {}, "", 128, ""},
        {"far negative size", {{INT64_MIN, "min"}, {48, "a48"}}, "one", 64, "a48"},
    };
    for (const auto& c : cases) EXPECT_EQ(PickURL(c.urls, c.single, c.target), c.want) << c.name;

    // Equally near sizes: either one.
    std::string tie = PickURL({{48, "a48"}, {80, "a80"}}, "one", 64);
    EXPECT_TRUE(tie == "a48" || tie == "a80") << tie;
}

TEST(IconCacheDir, FollowsTheUsersCacheDirectoryElseTheTemporaryOne) {
    using Env = std::optional<std::string>;
    using testing::ScopedEnv;
    struct Case {
        // Unset and empty count alike. A relative XDG_CACHE_HOME skips HOME and goes straight to
        // the temporary directory.
        Env xdg, home, tmpdir;
        const char* want;
    };
    const Case cases[] = {
        {"/xdg/cache", "/home/u", "/t", "/xdg/cache/marrowdale-store/icons"},
        {"", "/home/u", "/t", "/home/u/.cache/marrowdale-store/icons"},
        {std::nullopt, "/home/u", std::nullopt, "/home/u/.cache/marrowdale-store/icons"},
        {"relative/cache", "/home/u", "/t", "/t/marrowdale-store/icons"},
        {"relative/cache", "/home/u", std::nullopt, "/tmp/marrowdale-store/icons"},
        {std::nullopt, "", "/t", "/t/marrowdale-store/icons"},
        {"", std::nullopt, "", "/tmp/marrowdale-store/icons"},
    };
    for (const auto& c : cases) {
        // Named, so that the three last until the end of the iteration; unnamed temporaries would
        // be gone before iconCacheDir reads the environment.
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(iconCacheDir(), c.want) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

}  // namespace
}  // namespace store::ui
