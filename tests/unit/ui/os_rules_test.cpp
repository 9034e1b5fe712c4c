// The system page's texts. Run with TZ thirteen hours east of UTC (meson.build).

#include <gtest/gtest.h>

#include "ui/rules/system_rules.hpp"

namespace store::ui {
namespace {

// Channel decisions need just the image; version and timestamp matter to the deployment texts and
// otherwise stay empty.
OSDeployment on(std::string image, std::string version = "", std::string timestamp = "") {
    return {.Image = std::move(image), .Version = std::move(version), .Timestamp = std::move(timestamp)};
}

const std::string Stable = "registry.example/os:stable";
const std::string Latest = "registry.example/os:latest";
const std::string Beta = "registry.example/os:beta";
// The port puts a second colon into the address, so the tag has to be taken after the last one:
// "canary", not "5000/os:canary".
const std::string Canary = "registry.example:5000/os:canary";
// A digest reference also has a colon but carries no tag. The text after it must not be taken for
// a channel.
const std::string Digest = "registry.example/os@sha256:5b1e";

// "latest" has no label of its own, although an image with that tag counts as the stable channel.
// The mapping from tag to channel happens before a label is looked up, and unknown channels give
// empty texts.
TEST(OSRules, ChannelTexts) {
    EXPECT_EQ(osChannels(), (std::vector<OSChannel>{"stable", "beta", "canary"}));
    struct Case {
        std::string channel, title, description;
    };
    const Case cases[] = {
        {"stable", "Stable", "Recommended for most people."},
        {"beta", "Beta", "Newer updates, sometimes rough."},
        {"canary", "Unstable", "Newest builds. May not work."},
        {"latest", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(channelLabel(c.channel), c.title);
        EXPECT_EQ(channelDescription(c.channel), c.description);
    }
}

// Checks the row and the selected channel on the same status, since both must agree on which
// channel counts. A staged image takes over when it is on a channel; otherwise the booted image
// decides.
TEST(OSRules, ChannelRowAndSelectedChannel) {
    struct Case {
        const char* what;
        OSStatus status;
        ChannelRow row;
        OSChannel selected;
    };
    // "Staged — restart to apply." needs a change of channel. Going from latest to stable is no
    // change, because both tags mean stable, so the usual description stays. The third value of a
    // row is the warning flag: set for canary, booted or staged, and gone once a staged image
    // leaves it.
    const Case cases[] = {
        {"tagged latest", {.Booted = on(Latest)}, {"Stable", "Recommended for most people."}, "stable"},
        {"booted by digest", {.Booted = on(Digest)}, {"Not on a channel", Digest}, ""},
        {"no image at all", {.Booted = on("")}, {"Not on a channel", "Choose a channel to receive updates."}, ""},
        {"a switch staged",
         {.Booted = on(Stable), .Staged = on(Beta)},
         {"Beta", "Staged — restart to apply."},
         "beta"},
        {"an upgrade on the same channel staged",
         {.Booted = on(Latest), .Staged = on(Stable)},
         {"Stable", "Recommended for most people."},
         "stable"},
        {"a staged image on no channel",
         {.Booted = on(Beta), .Staged = on(Digest)},
         {"Beta", "Newer updates, sometimes rough."},
         "beta"},
        {"canary", {.Booted = on(Canary)}, {"Unstable", "Newest builds. May not work.", true}, "canary"},
        {"canary staged", {.Booted = on(Stable), .Staged = on(Canary)}, {"Unstable", "Staged — restart to apply.", true},
         "canary"},
        {"leaving canary", {.Booted = on(Canary), .Staged = on(Stable)}, {"Stable", "Staged — restart to apply."},
         "stable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelRow row = channelRow(c.status);
        EXPECT_EQ(row.title, c.row.title);
        EXPECT_EQ(row.subtitle, c.row.subtitle);
        EXPECT_EQ(row.warn, c.row.warn);
        EXPECT_EQ(selectedChannel(c.status), c.selected);
    }
}

// The subtitle joins version and date, drops whichever is missing, and falls back to the image
// when neither is left. The label uses the version or else the image, never the date.
TEST(OSRules, DeploymentTexts) {
    struct Case {
        OSDeployment deployment;
        std::string time, subtitle, label;
    };
    // The expected days hold only in the test's time zone. 10:00 UTC becomes 23:00 on the same
    // day, and 10:00+02:00 is 08:00 UTC, thus 21:00. Text that is no valid date, such as month 13,
    // yields an empty time instead of an error.
    const Case cases[] = {
        {on(Stable, "42.1", "2026-03-05T10:00:00Z"), "Mar 5 2026", "42.1 · Mar 5 2026", "version 42.1"},
        // 20:00 in UTC is already the next morning thirteen hours east.
        {on(Stable, "42.1", "2026-12-31T20:00:00Z"), "Jan 1 2027", "42.1 · Jan 1 2027", "version 42.1"},
        {on(Stable, "42.1", "2026-03-05T10:00:00.123456+02:00"), "Mar 5 2026", "42.1 · Mar 5 2026", "version 42.1"},
        {on(Stable, "", "2026-11-15T04:05:00Z"), "Nov 15 2026", "Nov 15 2026", Stable},
        {on(Stable, "42.1", "yesterday"), "", "42.1", "version 42.1"},
        {on(Digest, "", "2026-13-40T00:00:00Z"), "", Digest, Digest},
        {on(Digest), "", Digest, Digest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deployment.Timestamp + " " + c.deployment.Version);
        EXPECT_EQ(formatOSTime(c.deployment.Timestamp), c.time);
        EXPECT_EQ(osDeploymentSubtitle(c.deployment), c.subtitle);
        EXPECT_EQ(osDeploymentLabel(c.deployment), c.label);
    }
}

TEST(OSRules, BannerPrefersARestartOverAnUpdate) {
    struct Case {
        const char* what;
        OSStatus status;
        Banner banner;
    };
    // An empty banner means there is nothing to show. Here a staged deployment counts even when
    // its image equals the booted one, unlike in the channel row, because the same tag can carry a
    // newer build.
    const Case cases[] = {
        {"nothing new", {.Booted = on(Stable)}, {}},
        {"an update", {.Booted = on(Stable), .UpdateAvailable = true}, {"An update is available.", "Update"}},
        {"staged", {.Booted = on(Stable), .Staged = on(Stable)}, {"Update staged. Restart to apply.", "Restart…"}},
        {"staged and more available",
         {.Booted = on(Stable), .Staged = on(Stable), .UpdateAvailable = true},
         {"Update staged. Restart to apply.", "Restart…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Banner banner = osBanner(c.status);
        EXPECT_EQ(banner.title, c.banner.title);
        EXPECT_EQ(banner.button, c.banner.button);
    }
}

TEST(OSRules, OperationTexts) {
    struct Case {
        std::string type;
        bool os;
        std::string title, failed, failedWithError;
    };
    // The "update" row shows that the title and failure texts fall back to generic wording for
    // types that are not system operations. They therefore cannot tell whether a type is one;
    // isOSOp is the test for that.
    const Case cases[] = {
        {"os-upgrade", true, "Updating marrowdaleOS", "Update failed", "Update failed: disk full"},
        {"os-rollback", true, "Rolling back marrowdaleOS", "Roll back failed", "Roll back failed: disk full"},
        {"os-switch", true, "Switching channel", "Update failed", "Update failed: disk full"},
        {"update", false, "Updating marrowdaleOS", "Update failed", "Update failed: disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(isOSOp(c.type), c.os);
        EXPECT_EQ(osOpTitle(c.type), c.title);
        // An empty error must leave out the colon as well, or the message would end in a dangling
        // ": ".
        EXPECT_EQ(osOpFailure(c.type, ""), c.failed);
        EXPECT_EQ(osOpFailure(c.type, "disk full"), c.failedWithError);
    }
}

}  // namespace
}  // namespace store::ui
