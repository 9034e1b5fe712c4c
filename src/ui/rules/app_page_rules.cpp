/*
 * Turns package and search records into what the app page shows and asks for: the ref, backend and
 * scope to query, the line of facts, the download count and the links. The functions keep no state
 * between calls and need no order; missing data falls back to another field or is left out.
 * Download counts go through trimSig(), whose rounded text also decides whether a count moves from
 * thousands to millions.
 */
#include "ui/rules/app_page_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <format>

#include "ui/rules/backend_traits.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

AppPageTarget appPageTarget(const SearchResult& result) {
    if (!result.Sources.empty()) return {result.Sources.front().Ref, result.Sources.front().Backend};
    return {result.ID, result.Backend};
}

Scope appPageScope(const SearchResult& result) {
    if (!result.Sources.empty() && !result.Sources.front().Scope.empty()) return result.Sources.front().Scope;
    // The scope list is never empty, even for an unknown backend, so front() has an element.
    return backendScopes(result.Backend).front();
}

std::string appPageMetaText(const Package& package) {
    const std::string& version = package.Version;
    std::string origin = package.AppStream ? package.AppStream->OriginRemote : "";
    if (version.empty() && origin.empty()) return package.Backend;
    if (version.empty()) return factLine(package.Backend, origin);
    if (origin.empty()) return factLine(package.Backend, version);
    return factLine(package.Backend, version, origin);
}

std::string appPageSource(const Package& package) {
    if (package.AppStream && !package.AppStream->OriginRemote.empty()) return package.AppStream->OriginRemote;
    return package.Backend;
}

namespace {

// Three significant digits with no zeros trimmed: 1.50, 12.3, 250, with the
// locale's decimal separator. The precision follows the rounded value, so
// 99.95 reads 100, not 100.0.
std::string trimSig(double value) {
    // The test uses the value as it will be printed: 9.996 rounds to 10.00, fails this check and
    // prints as 10.0 below, which keeps three digits.
    if (std::round(value * 100) / 100 < 10) return printfText("%.2f", value);
    if (std::round(value * 10) / 10 < 100) return printfText("%.1f", value);
    return printfText("%.0f", value);
}

}  // namespace

std::string formatDownloads(std::int64_t count) {
    if (count < 1000) return std::format("{}", count);
    // The rounded text picks the unit: 999,499 gives "999" and stays "999K", while 999,500 gives
    // "1000" and falls through to millions.
    std::string thousands = trimSig(static_cast<double>(count) / 1000.0);
    // Translators: downloads in thousands ("182K"); %s is the number.
    if (count < 1'000'000 && thousands != "1000") return printfText(_("%sK"), thousands.c_str());
    // 999,500 and more would read "1000K": they carry over to "1.00M".
    std::string millions = trimSig(std::max(static_cast<double>(count) / 1'000'000.0, 1.0));
    // Translators: downloads in millions ("1.25M"); %s is the number.
    return printfText(_("%sM"), millions.c_str());
}

std::vector<AppPageLink> collectLinks(const Package& package, std::string_view catalogueBase) {
    std::vector<AppPageLink> links;
    auto add = [&links](const char* title, const std::string& url, const char* icon) {
        if (!url.empty()) links.push_back({title, url, icon});
    };
    const auto& appstream = package.AppStream;
    // The app ID is appended to catalogueBase directly, so the base must bring its own trailing
    // separator. The remote's name is compared without regard to ASCII case.
    if (backendTraits(package.Backend).cataloguePages && !package.AppID.empty() && appstream &&
        g_ascii_strcasecmp(appstream->OriginRemote.c_str(), "flathub") == 0) {
        // Translators: Flathub is the name of the public Flatpak catalogue.
        add(_("Flathub Page"), std::string(catalogueBase) + package.AppID, "system-software-install-symbolic");
    }
    add(_("Project Website"), package.Homepage, "web-browser-symbolic");
    if (appstream) {
        add(_("Donate"), appstream->DonationURL, "emblem-favorite-symbolic");
        add(_("Help"), appstream->HelpURL, "help-browser-symbolic");
        add(_("Source Code"), appstream->VCSBrowserURL, "applications-engineering-symbolic");
        add(_("Issue Tracker"), appstream->BugtrackerURL, "dialog-warning-symbolic");
        add(_("Contribute"), appstream->ContributeURL, "system-users-symbolic");
        add(_("Translate"), appstream->TranslateURL, "preferences-desktop-locale-symbolic");
    }
    return links;
}

std::string displayURL(std::string_view url) {
    for (std::string_view prefix : {"https://", "http://"}) {
        if (url.starts_with(prefix)) return std::string(url.substr(prefix.size()));
    }
    return std::string(url);
}

bool isWebAddress(std::string_view url) {
    for (std::string_view prefix : {"https://", "http://"}) {
        if (url.size() > prefix.size() && g_ascii_strncasecmp(url.data(), prefix.data(), prefix.size()) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace store::ui
