#pragma once

// What the system page says about the operating-system image: channel names,
// deployment texts, the banner and the progress card's title. No GTK: tested
// without a display.

#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

// The release channels the picker offers, in its order: "stable", "beta", "canary".
const std::vector<OSChannel>& osChannels();
// "canary" → "Unstable"; empty for a channel that is not offered.
std::string channelLabel(std::string_view channel);
// "beta" → "Newer updates, sometimes rough."; empty for a channel that is not offered.
std::string channelDescription(std::string_view channel);

// The channel a deployment follows by its image's tag; empty for none or no deployment.
OSChannel deployChannel(const std::optional<OSDeployment>& deployment);
// The staged deployment's channel when it differs from the booted one's
// (a switch waiting for a restart); else empty.
OSChannel pendingChannel(const OSStatus& status);
// The channel the picker marks: the pending channel, else the booted one.
OSChannel selectedChannel(const OSStatus& status);

struct ChannelRow {
    std::string title;
    std::string subtitle;
    bool warn = false;  // the shown channel is the unstable one
};
// Booted on stable with beta staged: {"Beta", "Staged — restart to apply.", false}.
ChannelRow channelRow(const OSStatus& status);

// "2026-03-05T10:00:00Z" → "Mar 5 2026" in local time; empty when it does not read.
std::string formatOSTime(std::string_view timestamp);
// "42.1 · Mar 5 2026"; the version or the time alone when the other is
// missing; the image reference when both are.
std::string osDeploymentSubtitle(const OSDeployment& deployment);
// What a rollback returns to: "version 42.1", or the image reference without a version.
std::string osDeploymentLabel(const OSDeployment& deployment);

struct Banner {
    std::string title;
    std::string button;  // empty when the banner is hidden
};
// A staged deployment asks for a restart, else an available update offers
// itself; otherwise there is no banner.
Banner osBanner(const OSStatus& status);

// Whether an operation type is one of the image's: "os-upgrade", "os-rollback", "os-switch".
bool isOSOp(std::string_view type);
// The progress card's title: "Rolling back marrowdaleOS" for "os-rollback".
std::string osOpTitle(std::string_view type);
// The toast of a failed image operation: "Roll back failed: no space left" for
// "os-rollback", "Update failed" for the others; ": " and the error only when there is one.
std::string osOpFailure(std::string_view type, std::string_view error);

}  // namespace store::ui
