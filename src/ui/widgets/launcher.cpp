/*
 * Three independent helpers over GTK and GIO that keep no state here and report a miss as nothing
 * done, an empty pointer or false.
 */
#include "ui/widgets/launcher.hpp"

#include <gio/gdesktopappinfo.h>

#include "ui/rules/app_page_rules.hpp"

namespace store::ui {

void launchURL(GtkWindow* window, const std::string& address) {
    if (!isWebAddress(address)) return;
    GtkUriLauncher* launcher = gtk_uri_launcher_new(address.c_str());
    gtk_uri_launcher_launch(launcher, window, nullptr, nullptr, nullptr);
    // The launch runs on asynchronously with its own reference, so this one can go now.
    g_object_unref(launcher);
}

GObjectPtr<GAppInfo> desktopAppInfo(const SearchResult& result) {
    for (const std::string* candidate : {&result.AppID, &result.ID, &result.Name}) {
        if (candidate->empty()) continue;
        std::string id = *candidate + ".desktop";
        if (GDesktopAppInfo* found = g_desktop_app_info_new(id.c_str())) {
            return GObjectPtr<GAppInfo>::adopt(G_APP_INFO(found));
        }
    }
    return {};
}

bool canEscalate() {
    for (const char* tool : {"pkexec", "run0"}) {
        gchar* path = g_find_program_in_path(tool);
        bool exists = path != nullptr;
        // g_free accepts null, so one call before the early return covers both outcomes.
        g_free(path);
        if (exists) return true;
    }
    return false;
}

}  // namespace store::ui
