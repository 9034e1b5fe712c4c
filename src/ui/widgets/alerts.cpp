/*
 * Builds the alert dialogs that put a question to the user, and turns errors into toasts. The
 * uninstall question only composes its texts and passes them to ask, which does the dialog work
 * and runs the callback for the one response that is not "cancel".
 */
#include "ui/widgets/alerts.hpp"

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

AdwDialog* ask(GtkWidget* parent, const Question& question, std::function<void()> onAnswer) {
    AdwDialog* dialog = adw_alert_dialog_new(question.heading.c_str(), question.body.c_str());
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    if (question.longHeading) {
        // The heading is escaped as it goes into the markup, so "A & B" still shows as written.
        gchar* markup = g_markup_printf_escaped("<span size=\"smaller\">%s</span>", question.heading.c_str());
        adw_alert_dialog_set_heading_use_markup(alert, TRUE);
        adw_alert_dialog_set_heading(alert, markup);
        g_free(markup);
    }
    if (question.extraChild != nullptr) adw_alert_dialog_set_extra_child(alert, question.extraChild);
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    adw_alert_dialog_add_response(alert, question.response, question.answer.c_str());
    // The response must have been added before its appearance can be set.
    adw_alert_dialog_set_response_appearance(alert, question.response, question.appearance);
    adw_alert_dialog_set_default_response(alert, question.answerIsDefault ? question.response : "cancel");
    adw_alert_dialog_set_close_response(alert, "cancel");
    // The ID is copied into a string, since question may be gone when the user answers. Closing
    // reports "cancel", which does not match.
    connectSignal(dialog, "response",
                  [response = std::string(question.response), onAnswer = std::move(onAnswer)](AdwAlertDialog*,
                                                                                              const char* got) {
                      if (response == got) onAnswer();
                  });
    adw_dialog_present(dialog, parent);
    return dialog;
}

// With no add-ons the body stays empty; 1 gives "Its 1 add-on will be removed as well.", 3 the
// plural form.
void confirmUninstall(GtkWidget* parent, const std::string& name, int addonCount, std::function<void()> confirm) {
    std::string body;
    if (addonCount > 0) {
        body = printfText(
            ngettext("Its %d add-on will be removed as well.", "Its %d add-ons will be removed as well.", addonCount),
            addonCount);
    }
    ask(parent,
        // Translators: %s is the app's name.
        {.heading = printfText(_("Uninstall %s?"), name.c_str()),
         .body = body,
         .response = "uninstall",
         .answer = _("Uninstall"),
         .appearance = ADW_RESPONSE_DESTRUCTIVE},
        std::move(confirm));
}

void toastFailure(PageHost& host, const char* format, const Error& error) {
    host.toast(printfText(format, error.text().c_str()));
}

}  // namespace store::ui
