/*
 * Asks the user and hands the answer to a callback; nothing here changes the system. The channel
 * picker is put together by hand, because its answer is a list row and not a response button. The
 * confirmations only supply texts, a response id and an appearance, and leave the dialog itself to
 * ask(). The picker's rows and its activation handler both read osChannels(), and a row's position
 * is the only link between them.
 */
#include "ui/system/system_dialogs.hpp"

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"

namespace store::ui {
namespace {

// Selection is shown by the check mark alone, as the list has no selection mode. Markup is off so
// that a label containing "&" appears as written.
GtkWidget* channelChoice(const OSChannel& channel, bool selected) {
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), channelLabel(channel).c_str());
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), channelDescription(channel).c_str());
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
    if (selected) adw_action_row_add_suffix(ADW_ACTION_ROW(row), gtk_image_new_from_icon_name("object-select-symbolic"));
    return row;
}

}  // namespace

void openChannelPicker(GtkWidget* parent, const OSChannel& selected, std::function<void(const OSChannel&)> choose) {
    AdwDialog* dialog =
        adw_alert_dialog_new(_("Change Channel"), _("Switching downloads the new image and applies after a restart."));
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    // Cancel is the sole response, so Escape and the button both end the dialog without calling
    // choose.
    adw_alert_dialog_set_close_response(alert, "cancel");

    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "boxed-list");
    for (const OSChannel& channel : osChannels()) {
        gtk_list_box_append(GTK_LIST_BOX(list), channelChoice(channel, channel == selected));
    }
    adw_alert_dialog_set_extra_child(alert, list);
    connectSignal(list, "row-activated",
                  [dialog, choose = std::move(choose)](GtkListBox*, GtkListBoxRow* row) {
                      // Rows were appended in the order of osChannels(), so index 1 is its second
                      // channel. The list must keep its order and length while the dialog is open.
                      // The channel is copied before the dialog closes.
                      OSChannel channel = osChannels().at(gtk_list_box_row_get_index(row));
                      // Closing first: the choice may open the next question.
                      adw_dialog_close(dialog);
                      choose(channel);
                  });
    adw_dialog_present(dialog, parent);
}

void confirmUnstable(GtkWidget* parent, std::function<void()> confirm) {
    ask(parent,
        {.heading = _("Switch to Unstable?"),
         .body = _("Unstable gets the newest builds and can fail to boot. It's for testing. You can switch back "
                   "anytime."),
         .response = "switch",
         .answer = _("Switch"),
         .appearance = ADW_RESPONSE_DESTRUCTIVE},
        std::move(confirm));
}

// The target is placed inside a sentence, so it must read as a phrase: "version 42.1" gives "The
// system will return to version 42.1 on the next restart."
void confirmRollback(GtkWidget* parent, const std::string& target, std::function<void()> confirm) {
    ask(parent,
        {.heading = _("Roll back the operating system?"),
         // Translators: %s is what the system returns to ("version 42.1").
         .body = printfText(_("The system will return to %s on the next restart. Apps and files in your home "
                              "directory are not affected."),
                            target.c_str()),
         .response = "rollback",
         .answer = _("Roll Back"),
         .appearance = ADW_RESPONSE_DESTRUCTIVE,
         .longHeading = true},
        std::move(confirm));
}

void confirmRestart(GtkWidget* parent, std::function<void()> confirm) {
    ask(parent,
        {.heading = _("Restart now?"),
         .body = _("marrowdaleOS will restart to finish applying the staged update. Save your work first."),
         .response = "restart",
         .answer = _("Restart"),
         .appearance = ADW_RESPONSE_SUGGESTED},
        std::move(confirm));
}

}  // namespace store::ui
