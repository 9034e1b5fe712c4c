/*
 * Derives the system page's texts from the booted and staged deployments and from operation types.
 * Channels are built up in steps: deployChannel reads one from an image reference, pendingChannel
 * compares staged with booted, selectedChannel picks between them, and channelRow words the
 * outcome. Missing data gives an empty channel or text, which the next function tests to choose
 * its fallback. The functions keep no state between calls apart from the fixed channel list.
 */
#include "ui/rules/system_rules.hpp"

#include <glib/gi18n.h>

#include "storeapi/os_channel.hpp"
#include "storeapi/timestamp.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

const std::vector<OSChannel>& osChannels() {
    static const std::vector<OSChannel> channels{OSChannel(ChannelStable), OSChannel(ChannelBeta),
                                                 OSChannel(ChannelCanary)};
    return channels;
}

std::string channelLabel(std::string_view channel) {
    if (channel == ChannelStable) return _("Stable");
    if (channel == ChannelBeta) return _("Beta");
    if (channel == ChannelCanary) return _("Unstable");
    return "";
}

std::string channelDescription(std::string_view channel) {
    if (channel == ChannelStable) return _("Recommended for most people.");
    if (channel == ChannelBeta) return _("Newer updates, sometimes rough.");
    if (channel == ChannelCanary) return _("Newest builds. May not work.");
    return "";
}

OSChannel deployChannel(const std::optional<OSDeployment>& deployment) {
    return deployment ? ChannelFromRef(deployment->Image) : OSChannel();
}

OSChannel pendingChannel(const OSStatus& status) {
    OSChannel staged = deployChannel(status.Staged);
    // A staged image on the booted channel is an ordinary update, so nothing is pending. Booted on
    // no channel with beta staged does count, since empty differs from beta.
    return !staged.empty() && staged != deployChannel(status.Booted) ? staged : OSChannel();
}

OSChannel selectedChannel(const OSStatus& status) {
    OSChannel pending = pendingChannel(status);
    return pending.empty() ? deployChannel(status.Booted) : pending;
}

ChannelRow channelRow(const OSStatus& status) {
    OSChannel shown = selectedChannel(status);
    // Reached when the booted image follows no channel and no staged one supplies it; the subtitle
    // then names the booted image if there is one.
    if (shown.empty()) {
        std::string image = status.Booted ? status.Booted->Image : "";
        return {.title = _("Not on a channel"),
                .subtitle = image.empty() ? _("Choose a channel to receive updates.") : image};
    }
    // warn follows the shown channel, so it is already set while a switch to canary waits for its
    // restart.
    return {.title = channelLabel(shown),
            .subtitle = pendingChannel(status).empty() ? channelDescription(shown) : _("Staged — restart to apply."),
            .warn = shown == ChannelCanary};
}

std::string formatOSTime(std::string_view timestamp) {
    auto time = ParseTimestamp(timestamp);
    if (!time) return "";
    GDateTime* utc = g_date_time_new_from_unix_utc(time->Seconds.time_since_epoch().count());
    // GLib gives null for a time outside its calendar's range.
    if (utc == nullptr) return "";
    // The conversion returns a new date-time, so both must be released, each on its own.
    GDateTime* local = g_date_time_to_local(utc);
    g_date_time_unref(utc);
    if (local == nullptr) return "";
    // Translators: the day an operating-system image was made, as g_date_time_format() writes
    // it: %b the month's short name, %-d the day without a leading zero, %Y the year
    // ("Mar 5 2026"). Write them in your language's order ("%-d. %b %Y").
    const char* pattern = _("%b %-d %Y");
    // The local day is fixed here and passed on as plain numbers, so formatDay's use of UTC cannot
    // shift it. 23:30 UTC on March 5 reads as March 6 in a zone two hours ahead.
    std::string text = formatDay(g_date_time_get_year(local), g_date_time_get_month(local),
                                 g_date_time_get_day_of_month(local), pattern);
    g_date_time_unref(local);
    return text;
}

// Each part is tested on its own, so the separator from factLine appears only with text on both
// sides.
std::string osDeploymentSubtitle(const OSDeployment& deployment) {
    std::string time = formatOSTime(deployment.Timestamp);
    if (deployment.Version.empty() && time.empty()) return deployment.Image;
    if (deployment.Version.empty()) return time;
    if (time.empty()) return deployment.Version;
    return factLine(deployment.Version, time);
}

std::string osDeploymentLabel(const OSDeployment& deployment) {
    if (deployment.Version.empty()) return deployment.Image;
    // Translators: %s is an operating-system version ("42.1").
    return printfText(_("version %s"), deployment.Version.c_str());
}

Banner osBanner(const OSStatus& status) {
    // Comes first because both can hold at once: with an image already staged, the restart is
    // offered even if an update is available too.
    if (status.Staged) return {.title = _("Update staged. Restart to apply."), .button = _("Restart…")};
    if (status.UpdateAvailable) return {.title = _("An update is available."), .button = C_("verb", "Update")};
    return {};
}

bool isOSOp(std::string_view type) {
    return type == OpOSUpgrade || type == OpOSRollback || type == OpOSSwitch;
}

std::string osOpTitle(std::string_view type) {
    if (type == OpOSSwitch) return _("Switching channel");
    // Translators: marrowdaleOS is the name of the operating system.
    if (type == OpOSRollback) return _("Rolling back marrowdaleOS");
    // Also the title for any type other than the two above, so isOSOp has to be asked first to
    // tell whether a type belongs here.
    return _("Updating marrowdaleOS");
}

std::string osOpFailure(std::string_view type, std::string_view error) {
    bool rollback = type == OpOSRollback;
    // Only a rollback has its own wording; a failed channel switch reads as a failed update.
    if (error.empty()) return rollback ? _("Roll back failed") : _("Update failed");
    // %s needs a terminated string, which a string_view does not promise, hence the copy.
    std::string reason(error);
    return printfText(rollback ? _("Roll back failed: %s") : _("Update failed: %s"), reason.c_str());
}

}  // namespace store::ui
