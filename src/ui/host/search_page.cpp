/*
 * Builds the frame of a searchable view: a vertical box whose first child is the search bar, with
 * the view's content appended beneath it by setContent.
 */
#include "ui/host/search_page.hpp"

namespace store::ui {

SearchPage::SearchPage(PageHost& host, const char* placeholder) : Page(host) {
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    entry_ = GTK_SEARCH_ENTRY(gtk_search_entry_new());
    gtk_search_entry_set_placeholder_text(entry_, placeholder);
    // A placeholder is not a name: the entry is found by the same words.
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_LABEL, placeholder, -1);
    gtk_widget_set_hexpand(GTK_WIDGET(entry_), TRUE);
    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 600);
    adw_clamp_set_child(ADW_CLAMP(clamp), GTK_WIDGET(entry_));
    bar_ = GTK_SEARCH_BAR(gtk_search_bar_new());
    gtk_search_bar_set_child(bar_, clamp);
    // The entry sits inside the clamp rather than directly in the bar, so the bar has to be told
    // which entry it controls.
    gtk_search_bar_connect_entry(bar_, GTK_EDITABLE(entry_));
    gtk_box_append(GTK_BOX(box_), GTK_WIDGET(bar_));
}

void SearchPage::setContent(GtkWidget* content) {
    gtk_widget_set_vexpand(content, TRUE);
    gtk_box_append(GTK_BOX(box_), content);
}

void SearchPage::setSearch(bool active) {
    gtk_search_bar_set_search_mode(bar_, active);
    // Focus is requested only after search mode is on, when the bar is revealing the entry.
    if (active) gtk_widget_grab_focus(GTK_WIDGET(entry_));
}

}  // namespace store::ui
