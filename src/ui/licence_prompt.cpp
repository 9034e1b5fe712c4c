// Asking the user to accept a package's vendor licence, then repeating the
// operation the daemon refused.

#include <glib/gi18n.h>

#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "ui/window.hpp"

namespace store::ui {

// Shows one bullet line for each package, so {"a", "b"} becomes "• a" and "• b" on separate lines.
// An empty list opens no dialog. The accept and the retry happen only after the "accept" response,
// in acceptLicenseAndRetry.
void Window::showLicensePrompt(const OperationView& view, const std::vector<std::string>& packages) {
    if (packages.empty()) return;
    std::string lines;
    for (const auto& entry : packages) {
        if (!lines.empty()) lines += '\n';
        lines += "• " + entry;
    }
    std::string body =
        ngettext("The following package requires accepting a vendor license before it can be installed:\n\n%s",
                 "The following packages requires accepting a vendor license before it can be installed:\n\n%s",
                 packages.size() == 1 ? 1 : 2);
    // The list is put in by search and replace, not by a printf call, so a translation that lacks
    // the placeholder just shows its own text.
    if (auto at = body.find("%s"); at != std::string::npos) body.replace(at, 2, lines);

    AdwDialog* dialog = adw_alert_dialog_new(_("Accept package license?"), nullptr);
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_set_body(alert, body.c_str());
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    adw_alert_dialog_add_response(alert, "accept", _("Accept and Retry"));
    adw_alert_dialog_set_response_appearance(alert, "accept", ADW_RESPONSE_SUGGESTED);
    adw_alert_dialog_set_default_response(alert, "accept");
    // Closing the dialog without choosing, as with Escape, reports "cancel", which the handler
    // ignores.
    adw_alert_dialog_set_close_response(alert, "cancel");
    connectSignal(dialog, "response", [this, view, packages](AdwAlertDialog*, const char* response) {
        if (std::string_view(response) != "accept" || !ctrl_) return;
        // The job owns copies of the operation and the packages and shares the controller, but
        // holds the window only weakly, so slow daemon calls do not keep a closed window alive.
        runInBackground([window = weak_from_this(), ctrl = ctrl_, view, packages] {
            acceptLicenseAndRetry(window, *ctrl, view, packages);
        });
    });
    adw_dialog_present(dialog, GTK_WIDGET(window_));
}

// Runs on a background job: accepts first, and repeats the operation only if that succeeded.
// Messages go through post(), and are dropped when the window is gone.
void Window::acceptLicenseAndRetry(const std::weak_ptr<Window>& window, FrontendController& ctrl,
                                   const OperationView& view, const std::vector<std::string>& packages) {
    auto toast = [&window](std::string text) {
        if (auto w = window.lock()) w->post([text = std::move(text)](Window& self) { self.toast(text); });
    };
    auto ctx = Context::background();
    if (auto accepted = ctrl.AcceptNixLicense(ctx, view.Scope, packages); !accepted) {
        toast(_("Could not accept license: ") + accepted.error().text());
        return;
    }
    Result<std::string> retried;
    // The retry reuses the package, backend and scope of the refused operation. Any other type
    // ends here with the licence accepted and nothing repeated.
    if (view.Type == OpInstall) {
        retried = ctrl.Install(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUpdate) {
        retried = ctrl.ApplyUpdate(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUninstall) {
        retried = ctrl.Uninstall(ctx, view.PackageID, view.Backend, view.Scope);
    } else {
        return;
    }
    if (!retried) {
        toast(_("Retry failed: ") + retried.error().text());
    }
}

}  // namespace store::ui
