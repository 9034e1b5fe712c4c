#include "app/ending_notice.hpp"

#include <glib/gi18n.h>

#include "ui/rules/text_rules.hpp"

namespace store::app {

namespace {

bool failed(const OperationView& view) {
    return view.State == StateFailed;
}

// An install or an update of one package. Only an install from a
// .flatpakref has no name: the file named nothing the store had seen.
Notice packageNotice(const OperationView& view, const std::string& name, bool install) {
    NoticeTarget target{.appID = view.PackageID, .backend = view.Backend, .scope = view.Scope};
    if (view.PackageID.empty()) target = {.view = "library"};
    const char* what = name.c_str();
    const char* error = view.Error.c_str();
    std::string title;
    if (!failed(view) && name.empty()) {
        title = _("App installed");
    } else if (!failed(view)) {
        // Translators: %s is the name of an app.
        title = ui::printfText(install ? _("%s is installed") : _("%s is updated"), what);
    } else if (name.empty()) {
        title = view.Error.empty() ? _("Could not install the app")
                                   : ui::printfText(_("Could not install the app: %s"), error);
    } else if (view.Error.empty()) {
        // Translators: %s is the name of an app.
        title = ui::printfText(install ? _("Could not install %s") : _("Could not update %s"), what);
    } else {
        // Translators: the first %s is the name of an app, the second what went wrong.
        title = ui::printfText(install ? _("Could not install %s: %s") : _("Could not update %s: %s"), what, error);
    }
    return {.title = title, .target = target};
}

Notice allUpdatesNotice(const OperationView& view, int updateCount) {
    NoticeTarget library{.view = "library"};
    std::string title;
    if (failed(view)) {
        title = view.Error.empty() ? _("Could not install updates")
                                   : ui::printfText(_("Could not install updates: %s"), view.Error.c_str());
    } else if (updateCount <= 0) {
        title = _("Updates installed");
    } else {
        auto n = static_cast<gulong>(updateCount);
        // Translators: %d is how many updates were installed.
        title = ui::printfText(ngettext("%d update installed", "%d updates installed", n), updateCount);
    }
    return {.title = title, .target = library};
}

Notice imageNotice(const OperationView& view) {
    NoticeTarget system{.view = "system"};
    if (!failed(view)) {
        return {.title = _("Operating system update ready"),
                .body = _("Restart the computer to start using it."),
                .target = system};
    }
    std::string title = view.Error.empty()
                            ? _("Could not update the operating system")
                            : ui::printfText(_("Could not update the operating system: %s"), view.Error.c_str());
    return {.title = title, .target = system};
}

}  // namespace

std::optional<Notice> endingNotice(const OperationView& view, const std::string& name, int updateCount) {
    std::string shownName = name.empty() ? view.PackageID : name;
    if (view.Type == OpInstall) return packageNotice(view, shownName, true);
    if (view.Type == OpUpdate) {
        if (view.PackageID.empty()) return allUpdatesNotice(view, updateCount);
        return packageNotice(view, shownName, false);
    }
    if (view.Type == OpOSUpgrade) return imageNotice(view);
    return std::nullopt;
}

Notice updatesNotice(std::uint32_t count) {
    // Translators: %u is how many updates are ready to install.
    return {.title = ui::printfText(ngettext("%u update available", "%u updates available", count), count),
            .body = _("Install them from the library."),
            .target = {.view = "library"}};
}

}  // namespace store::app
