#include "ui/shell/licence_prompt.hpp"

#include <glib/gi18n.h>

#include <optional>
#include <set>
#include <string>

#include "base/signal.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

// The operations whose licence question is on screen, once per question (a
// daemon may ask twice). Main thread only.
std::multiset<std::string>& openQuestions() {
    static std::multiset<std::string> ids;
    return ids;
}

// Runs in the background; gives the toast to show, if any.
std::optional<std::string> acceptLicenseAndRetry(FrontendController& ctrl, const OperationView& view,
                                                 const std::vector<std::string>& packages) {
    auto ctx = Context::background();
    if (auto accepted = ctrl.AcceptNixLicense(ctx, view.Scope, packages); !accepted) {
        return _("Could not accept license: ") + accepted.error().text();
    }
    Result<std::string> retried;
    if (view.Type == OpInstall) {
        retried = ctrl.Install(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUpdate) {
        retried = ctrl.ApplyUpdate(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUninstall) {
        retried = ctrl.Uninstall(ctx, view.PackageID, view.Backend, view.Scope);
    } else {
        return std::nullopt;
    }
    if (!retried) return _("Retry failed: ") + retried.error().text();
    return std::nullopt;
}

}  // namespace

bool licenceQuestionOpen(const std::string& operationID) {
    return openQuestions().contains(operationID);
}

void showLicensePrompt(PageHost& host, const OperationView& view, const std::vector<std::string>& packages) {
    if (packages.empty()) return;
    std::string lines;
    for (const auto& entry : packages) {
        if (!lines.empty()) lines += '\n';
        lines += "• " + entry;
    }
    std::string body = formatWith(
        ngettext("The following package requires accepting a vendor license before it can be installed:\n\n%s",
                 "The following packages requires accepting a vendor license before it can be installed:\n\n%s",
                 packages.size() == 1 ? 1 : 2),
        lines);

    AdwDialog* dialog = adw_alert_dialog_new(_("Accept package license?"), nullptr);
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_set_body(alert, body.c_str());
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    adw_alert_dialog_add_response(alert, "accept", _("Accept and Retry"));
    adw_alert_dialog_set_response_appearance(alert, "accept", ADW_RESPONSE_SUGGESTED);
    adw_alert_dialog_set_default_response(alert, "accept");
    adw_alert_dialog_set_close_response(alert, "cancel");
    openQuestions().insert(view.ID);
    connectSignal(dialog, "closed", [id = view.ID](AdwDialog*) { openQuestions().erase(openQuestions().find(id)); });
    // The dialog may be answered after the host is gone.
    connectSignal(dialog, "response",
                  host.alive().guard([&host, view, packages](AdwAlertDialog*, const char* response) {
                      auto ctrl = host.controller();
                      if (std::string_view(response) != "accept" || !ctrl) return;
                      runInBackground(
                          host.alive(), [ctrl, view, packages] { return acceptLicenseAndRetry(*ctrl, view, packages); },
                          [&host](std::optional<std::string> failure) {
                              if (failure) host.toast(*failure);
                          });
                  }));
    adw_dialog_present(dialog, GTK_WIDGET(host.gtkWindow()));
}

}  // namespace store::ui
