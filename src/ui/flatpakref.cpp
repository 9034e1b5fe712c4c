// Installing from a .flatpakref: fetch it, show what it names, and hand its
// text to the daemon the user picks.

#include <glib/gi18n.h>

#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "storeapi/flatpakref.hpp"
#include "ui/flatpakref_fetch.hpp"
#include "ui/window.hpp"

namespace store::ui {

namespace {

// Replaces only the first "%s" and never runs the result through a formatter, so percent signs in
// a title stay plain text: "Install %s?" with the title "50% Off" gives "Install 50% Off?". A
// translation without the placeholder comes back unchanged.
std::string withTitle(const char* format, const std::string& title) {
    std::string text = format;
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, title);
    return text;
}

}  // namespace

void Window::OpenFlatpakref(const std::string& source) {
    // Holds the window weakly, because it may close while the fetch is still blocking this
    // background task. post locks it anew for each hand-over and drops the result when the window
    // is gone.
    runInBackground([window = weak_from_this(), source] {
        auto post = [&window](std::function<void(Window&)> fn) {
            if (auto w = window.lock()) w->post(std::move(fn));
        };
        auto text = fetchFlatpakref(source);
        if (!text) {
            post([message = _("Could not open flatpakref: ") + text.error().text()](Window& w) { w.toast(message); });
            return;
        }
        auto ref = ParseFlatpakRef(*text);
        if (!ref) {
            post([message = ref.error().text()](Window& w) { w.toast(message); });
            return;
        }
        // Both forms travel on: the parsed ref fills the dialog, while the raw text is what the
        // daemon receives.
        post([text = *text, ref = *ref](Window& w) { w.confirmFlatpakrefInstall(text, ref); });
    });
}

void Window::confirmFlatpakrefInstall(const std::string& text, const FlatpakRef& ref) {
    if (!ctrl_) return;
    DaemonStatus status = ctrl_->Status();
    if (!status.Ready()) {
        toast(_("Store daemons unavailable - cannot install"));
        return;
    }
    std::string body = _("Application ID: ") + ref.Name;
    if (!ref.SuggestRemoteName.empty()) body += "\n" + std::string(_("Repository: ")) + ref.SuggestRemoteName;
    if (std::string host = urlHost(ref.URL); !host.empty()) body += "\n" + std::string(_("Source: ")) + host;

    AdwDialog* dialog = adw_alert_dialog_new(withTitle(_("Install %s?"), ref.Title).c_str(), nullptr);
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_set_body(alert, body.c_str());
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    // The response ids double as the scope strings given to InstallFlatpakref, so renaming one
    // changes the install call too. With both daemons present the dialog offers both scopes and
    // "user" is the default; "system" becomes the default only when there is no user daemon.
    if (status.User) {
        adw_alert_dialog_add_response(alert, "user", _("Just for Me"));
        adw_alert_dialog_set_response_appearance(alert, "user", ADW_RESPONSE_SUGGESTED);
        adw_alert_dialog_set_default_response(alert, "user");
    }
    if (status.System) {
        adw_alert_dialog_add_response(alert, "system", _("System-wide"));
        adw_alert_dialog_set_response_appearance(alert, "system", ADW_RESPONSE_SUGGESTED);
        if (!status.User) adw_alert_dialog_set_default_response(alert, "system");
    }
    // Dismissing the dialog, for instance with Escape, reports "cancel", which the handler below
    // ignores.
    adw_alert_dialog_set_close_response(alert, "cancel");
    // Presenting the dialog does not wait for an answer, so the handler owns copies of the text
    // and title; the ref parameter may be gone by then.
    connectSignal(dialog, "response", [this, text, title = ref.Title](AdwAlertDialog*, const char* response) {
        std::string scope = response;
        if (scope != "user" && scope != "system") return;
        toast(withTitle(_("Installing %s..."), title));
        // The task carries its own copy of ctrl_, so the install call does not go through the
        // window, which is needed only to show a failure.
        runInBackground([window = weak_from_this(), ctrl = ctrl_, text, scope] {
            auto started = ctrl->InstallFlatpakref(Context::background(), text, scope);
            if (started) return;
            if (auto w = window.lock()) {
                w->post(
                    [message = _("Install failed: ") + started.error().text()](Window& self) { self.toast(message); });
            }
        });
    });
    adw_dialog_present(dialog, GTK_WIDGET(window_));
}

}  // namespace store::ui
