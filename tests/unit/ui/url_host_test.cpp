/*
 * Checks that urlHost cuts the host out of an address, and gives an empty string where there is
 * none.
 */
#include <gtest/gtest.h>

#include "ui/fetch/flatpakref_fetch.hpp"

namespace store::ui {
namespace {

TEST(UrlHost, GivesTheHostOfAWebAddress) {
    struct Case {
        const char* address;
        const char* host;
    };
    const Case cases[] = {
        {"https://dl.flathub.org/repo/", "dl.flathub.org"},
        {"http://127.0.0.1:8080/repo", "127.0.0.1:8080"},
        {"https://[::1]:8443/repo", "[::1]:8443"},
        {"HTTPS://Example.ORG", "Example.ORG"},
        {"oci+https://registry.example.org/app", "registry.example.org"},
        {"file:///var/lib/repo", ""},
        {"not a url", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(urlHost(c.address), c.host) << c.address;
}

}  // namespace
}  // namespace store::ui
