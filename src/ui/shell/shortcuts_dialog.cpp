/*
 * Holds the table of keyboard shortcuts and draws it as a dialog. presentShortcutsDialog walks the
 * groups from windowShortcuts and has buildRow make a row for each entry; keyCaps draws an
 * accelerator as caps, and spokenKeys writes the same keys as text for accessibility. Both parse
 * the accelerator strings from the table, so a changed entry reaches the two forms alike. Titles
 * and notes are stored untranslated and translated while the rows are built.
 */
#include "ui/shell/shortcuts_dialog.hpp"

#include <glib/gi18n.h>

#include <string>

namespace store::ui {

namespace {

// Fixes the order of the caps: the parsed modifiers are a bit mask and keep no order of their own,
// so "<Shift><Control>x" also shows Ctrl first. A modifier that is not listed here gets no cap.
constexpr GdkModifierType ModifiersInOrder[] = {GDK_CONTROL_MASK, GDK_SHIFT_MASK, GDK_ALT_MASK, GDK_SUPER_MASK};

GtkWidget* keyCap(const char* text) {
    GtkWidget* cap = gtk_label_new(text);
    gtk_widget_add_css_class(cap, "keycap");
    return cap;
}

// "<Control>question" as two caps, "Ctrl" and "?": the keys a person reads,
// in the keyboard's own names.
GtkWidget* keyCaps(const char* accel) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accel, &key, &modifiers);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    for (GdkModifierType modifier : ModifiersInOrder) {
        if ((modifiers & modifier) == 0) continue;
        // Key 0 asks for the label of the modifier alone. The label widget copies the text, so the
        // string can be freed right after.
        gchar* name = gtk_accelerator_get_label(0, modifier);
        gtk_box_append(GTK_BOX(box), keyCap(name));
        g_free(name);
    }
    // The key comes last, with an empty modifier set so that its cap does not repeat the
    // modifiers. "F5" has none, so this is its only cap.
    gchar* name = gtk_accelerator_get_label(key, GdkModifierType{});
    gtk_box_append(GTK_BOX(box), keyCap(name));
    g_free(name);
    return box;
}

// "Ctrl+R", for screen readers, which do not see the caps as one text.
std::string spokenKeys(const std::vector<const char*>& accels) {
    std::string out;
    for (const char* accel : accels) {
        guint key = 0;
        GdkModifierType modifiers{};
        gtk_accelerator_parse(accel, &key, &modifiers);
        gchar* label = gtk_accelerator_get_label(key, modifiers);
        // Alternatives are joined with a comma: "F5" and "<Control>r" give "F5, Ctrl+R".
        out += (out.empty() ? "" : ", ") + std::string(label);
        g_free(label);
    }
    return out;
}

GtkWidget* buildRow(const ShortcutRow& shortcut) {
    GtkWidget* row = adw_action_row_new();
    // Title and subtitle are plain text, so a "&" or "<" in a translation is shown as it is and
    // not parsed as markup.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _(shortcut.title));
    if (shortcut.note != nullptr) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), _(shortcut.note));
    GtkWidget* keys = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    for (const char* accel : shortcut.accels) {
        // The box already has a child from the second accelerator on, so "or" stands only between
        // alternatives, never before the first.
        if (gtk_widget_get_first_child(keys) != nullptr) {
            // Translators: between two keys of the Keyboard Shortcuts window that do the same ("F5 or Ctrl R").
            GtkWidget* either = gtk_label_new(C_("keyboard shortcuts", "or"));
            gtk_widget_add_css_class(either, "dim-label");
            gtk_box_append(GTK_BOX(keys), either);
        }
        gtk_box_append(GTK_BOX(keys), keyCaps(accel));
    }
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), keys);
    // A row without accelerators, such as "Search by Typing", keeps an empty key box and gets no
    // description; its note does the explaining.
    if (!shortcut.accels.empty()) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       spokenKeys(shortcut.accels).c_str(), -1);
    }
    return row;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// N_ only marks a string for extraction, which leaves the stored text independent of the locale in
// force at that first call.
const std::vector<ShortcutGroup>& windowShortcuts() {
    static const std::vector<ShortcutGroup> groups = {
        {N_("Browsing"),
         {
             {N_("Search"), {"<Control>f"}, KeysOf::Window},
             {N_("Search by Typing"), {}, KeysOf::Widget, nullptr, N_("Start typing on the Explore view")},
             {N_("Refresh"), {"F5", "<Control>r"}, KeysOf::Window},
             {N_("Go Back"),
              {"<Alt>Left"},
              KeysOf::Widget,
              nullptr,
              // Translators: the extra button of a mouse, under the thumb, that goes back in browsers.
              N_("Also the back button of a mouse")},
         }},
        {N_("General"),
         {
             {N_("Show Preferences"), {"<Control>comma"}, KeysOf::Action, "app.preferences"},
             {N_("Keyboard Shortcuts"), {"<Control>question"}, KeysOf::Action, "app.shortcuts"},
             {N_("Close Window"), {"<Control>w"}, KeysOf::Action, "window.close"},
             {N_("Quit"), {"<Control>q"}, KeysOf::Action, "app.quit"},
         }},
    };
    return groups;
}

void presentShortcutsDialog(GtkWidget* parent) {
    // The widgets are built afresh on each call, so the dialog shares nothing with an earlier one
    // but the table.
    GtkWidget* page = adw_preferences_page_new();
    for (const auto& group : windowShortcuts()) {
        GtkWidget* rows = adw_preferences_group_new();
        adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(rows), _(group.title));
        for (const auto& shortcut : group.rows) {
            adw_preferences_group_add(ADW_PREFERENCES_GROUP(rows), buildRow(shortcut));
        }
        adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(rows));
    }
    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), page);

    AdwDialog* dialog = adw_dialog_new();
    adw_dialog_set_title(dialog, _("Keyboard Shortcuts"));
    adw_dialog_set_content_width(dialog, 460);
    adw_dialog_set_child(dialog, toolbar);
    adw_dialog_present(dialog, parent);
}

}  // namespace store::ui
