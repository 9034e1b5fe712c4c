/*
 * Asks about vendor licences and, once they are accepted, repeats the refused operation.
 * showLicensePrompt puts the operation's ID in a shared set and shows the dialog; a positive
 * answer runs acceptLicenseAndRetry in the background, and the text it may return becomes a toast.
 * The ID leaves the set when the dialog closes, whatever the answer, and licenceQuestionOpen looks
 * it up there until then.
 */
#include "ui/shell/licence_prompt.hpp"

#include <glib/gi18n.h>

#include <optional>
#include <set>
#include <string>

#include "base/signal.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"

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
    // The retry depends on this step: if the acceptance fails, the operation is not repeated.
    if (auto accepted = ctrl.AcceptNixLicense(ctx, view.Scope, packages); !accepted) {
        return printfText(_("Could not accept license: %s"), accepted.error().text().c_str());
    }
    Result<std::string> retried;
    if (view.Type == OpInstall) {
        retried = ctrl.Install(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUpdate) {
        retried = ctrl.ApplyUpdate(ctx, view.PackageID, view.Backend, view.Scope);
    } else if (view.Type == OpUninstall) {
        retried = ctrl.Uninstall(ctx, view.PackageID, view.Backend, view.Scope);
    } else {
        // For other operation types the acceptance stands, but nothing is repeated and no toast is
        // shown.
        return std::nullopt;
    }
    if (!retried) return printfText(_("Retry failed: %s"), retried.error().text().c_str());
    return std::nullopt;
}

}  // namespace

bool licenceQuestionOpen(const std::string& operationID) {
    return openQuestions().contains(operationID);
}

void showLicensePrompt(PageHost& host, const OperationView& view, const std::vector<std::string>& packages) {
    // Must return before the ID is inserted: without a dialog, no "closed" signal would remove it
    // again.
    if (packages.empty()) return;
    std::string lines;
    for (const auto& entry : packages) {
        if (!lines.empty()) lines += '\n';
        lines += "• " + entry;
    }
    std::string body = printfText(
        // Translators: %s is the list of packages, one "• name" a line.
        ngettext("The following package requires accepting a vendor license before it can be installed:\n\n%s",
                 "The following packages requires accepting a vendor license before it can be installed:\n\n%s",
                 packages.size()),
        lines.c_str());

    openQuestions().insert(view.ID);
    // The dialog may be answered after the host is gone.
    auto accept = host.alive().guard([&host, view, packages] {
        // Fetched when the user answers, not when the dialog is built, so the controller may be
        // absent even though the question was shown.
        auto ctrl = host.controller();
        if (!ctrl) return;
        runInBackground(
            host.alive(), [ctrl, view, packages] { return acceptLicenseAndRetry(*ctrl, view, packages); },
            [&host](std::optional<std::string> failure) {
                if (failure) host.toast(*failure);
            });
    });
    AdwDialog* dialog = ask(GTK_WIDGET(host.gtkWindow()),
                            {.heading = _("Accept package license?"),
                             .body = body,
                             .response = "accept",
                             .answer = _("Accept and Retry"),
                             .appearance = ADW_RESPONSE_SUGGESTED,
                             .answerIsDefault = true},
                            std::move(accept));
    // Erases a single entry through its iterator, where erasing by value would drop all equal
    // ones. If one operation was asked about twice, closing the first dialog leaves one entry and
    // the question still counts as open. The handler is not guarded by the host's lifetime, so the
    // ID is removed even when the host is gone.
    connectSignal(dialog, "closed", [id = view.ID](AdwDialog*) { openQuestions().erase(openQuestions().find(id)); });
}

}  // namespace store::ui
