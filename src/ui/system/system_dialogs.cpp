#include "ui/system/system_dialogs.hpp"

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {
namespace {

enum class Heading { Regular, Wide };

// An alert with "Cancel" as its default and close response and one more answer.
// libadwaita measures a heading wider than the alert at the alert's width,
// warns, and then shows it a size smaller anyway; a Wide heading is given at
// that smaller size from the start, which looks the same and warns of nothing.
void ask(GtkWidget* parent, const std::string& heading, const std::string& body, const char* response,
         const char* label, AdwResponseAppearance appearance, std::function<void()> confirm,
         Heading size = Heading::Regular) {
    AdwDialog* dialog = adw_alert_dialog_new(heading.c_str(), body.c_str());
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    if (size == Heading::Wide) {
        gchar* markup = g_markup_printf_escaped("<span size=\"smaller\">%s</span>", heading.c_str());
        adw_alert_dialog_set_heading_use_markup(alert, TRUE);
        adw_alert_dialog_set_heading(alert, markup);
        g_free(markup);
    }
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    adw_alert_dialog_add_response(alert, response, label);
    adw_alert_dialog_set_response_appearance(alert, response, appearance);
    adw_alert_dialog_set_default_response(alert, "cancel");
    adw_alert_dialog_set_close_response(alert, "cancel");
    connectSignal(dialog, "response",
                  [response = std::string(response), confirm = std::move(confirm)](AdwAlertDialog*, const char* got) {
                      if (response == got) confirm();
                  });
    adw_dialog_present(dialog, parent);
}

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
                      OSChannel channel = osChannels().at(gtk_list_box_row_get_index(row));
                      // Closing first: the choice may open the next question.
                      adw_dialog_close(dialog);
                      choose(channel);
                  });
    adw_dialog_present(dialog, parent);
}

void confirmUnstable(GtkWidget* parent, std::function<void()> confirm) {
    ask(parent, _("Switch to Unstable?"),
        _("Unstable gets the newest builds and can fail to boot. It's for testing. You can switch back anytime."),
        "switch", _("Switch"), ADW_RESPONSE_DESTRUCTIVE, std::move(confirm));
}

void confirmRollback(GtkWidget* parent, const std::string& target, std::function<void()> confirm) {
    std::string body = formatWith(
        _("The system will return to %s on the next restart. Apps and files in your home directory are not affected."),
        target);
    ask(parent, _("Roll back the operating system?"), body, "rollback", _("Roll Back"), ADW_RESPONSE_DESTRUCTIVE,
        std::move(confirm), Heading::Wide);
}

void confirmRestart(GtkWidget* parent, std::function<void()> confirm) {
    ask(parent, _("Restart now?"),
        _("marrowdaleOS will restart to finish applying the staged update. Save your work first."), "restart",
        _("Restart"), ADW_RESPONSE_SUGGESTED, std::move(confirm));
}

}  // namespace store::ui
