/*
 * Checks how the tag is cut out of an image reference and which update channel it names. Both
 * functions get the same reference, so the table shows where a tag exists but names no channel.
 */
#include <gtest/gtest.h>

#include "storeapi/os_channel.hpp"

namespace store {
namespace {

TEST(OSChannel, ReadsTheTagOfAnImageReference) {
    // "latest" is read as the stable channel. A version or a tag in other case, such as "Beta", is
    // returned as the tag but gives an empty channel.
    const struct {
        const char* reference;
        const char* tag;
        const char* channel;
    } cases[] = {
        {"ghcr.example.org/marrowdale/os:beta", "beta", "beta"},
        {"ghcr.example.org/marrowdale/os:canary", "canary", "canary"},
        {"ghcr.example.org/marrowdale/os:stable", "stable", "stable"},
        {"ghcr.example.org/marrowdale/os:latest", "latest", "stable"},
        {"ghcr.example.org/marrowdale/os:42.20241201", "42.20241201", ""},
        {"ghcr.example.org/marrowdale/os:Beta", "Beta", ""},
        {"os:beta", "beta", "beta"},
        {"ghcr.example.org/marrowdale/os:", "", ""},
        // A port of the registry is no tag.
        {"registry.example.org:5000/marrowdale/os", "", ""},
        {"registry.example.org:5000/marrowdale/os:canary", "canary", "canary"},
        // Pinned by digest, even behind a tag.
        {"ghcr.example.org/marrowdale/os@sha256:0d6a3c2e", "", ""},
        {"ghcr.example.org/marrowdale/os:beta@sha256:0d6a3c2e", "", ""},
        {"ghcr.example.org/marrowdale/os", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Adds the reference to a failure message, which would otherwise show only the two tags or
        // channels.
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(imageTag(c.reference), c.tag);
        EXPECT_EQ(ChannelFromRef(c.reference), c.channel);
    }
}

}  // namespace
}  // namespace store
