// The app page's reading: description, "What's New" and the version history.

#include <glib/gi18n.h>

#include <chrono>

#include "base/signal.hpp"
#include "ui/widgets/description_view.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/rules/release_rules.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

void clearBox(GtkBox* box) {
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(box))) gtk_box_remove(box, child);
}

std::int64_t nowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

GtkWidget* releaseCard(const Release& release, bool installed) {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_add_css_class(card, "card");
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_margin_start(top, 12);
    gtk_widget_set_margin_end(top, 12);
    gtk_widget_set_margin_top(top, 12);
    GtkWidget* version = gtk_label_new(release.Version.c_str());
    gtk_widget_add_css_class(version, "heading");
    gtk_label_set_xalign(GTK_LABEL(version), 0);
    gtk_box_append(GTK_BOX(top), version);
    if (installed) {
        GtkWidget* mark = gtk_label_new(_("Installed"));
        gtk_widget_add_css_class(mark, "caption");
        gtk_widget_add_css_class(mark, "accent");
        gtk_widget_set_valign(mark, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(top), mark);
    }
    GtkWidget* date = gtk_label_new(relativeReleaseDate(release.Date, nowUnix()).c_str());
    gtk_widget_add_css_class(date, "dim-label");
    gtk_widget_add_css_class(date, "caption");
    gtk_widget_set_hexpand(date, TRUE);
    gtk_widget_set_halign(date, GTK_ALIGN_END);
    gtk_box_append(GTK_BOX(top), date);
    gtk_box_append(GTK_BOX(card), top);

    std::string notes = releaseNotes(release.Notes);
    if (notes.empty()) {
        gtk_widget_set_margin_bottom(top, 12);
        return card;
    }
    GtkWidget* body = gtk_label_new(notes.c_str());
    gtk_widget_add_css_class(body, "dim-label");
    gtk_label_set_xalign(GTK_LABEL(body), 0);
    gtk_label_set_wrap(GTK_LABEL(body), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(body), PANGO_WRAP_WORD_CHAR);
    gtk_widget_set_margin_start(body, 12);
    gtk_widget_set_margin_end(body, 12);
    gtk_widget_set_margin_bottom(body, 12);
    gtk_box_append(GTK_BOX(card), body);
    return card;
}

}  // namespace

void AppPage::renderDescription(const Package& package) {
    std::vector<std::string> paragraphs;
    if (package.AppStream && !package.AppStream->Paragraphs.empty()) {
        paragraphs = package.AppStream->Paragraphs;
    } else if (!package.Description.empty()) {
        paragraphs = {package.Description};
    }
    if (description_ == nullptr) {
        description_ = GTK_TEXT_VIEW(descriptionView(host_.gtkWindow()));
        gtk_box_append(desc_, GTK_WIDGET(description_));
    }
    setDescription(description_, paragraphs);
    gtk_widget_set_visible(GTK_WIDGET(description_), !paragraphs.empty());
}

std::string AppPage::shownInstalledVersion() const {
    return pending_ ? installedVersion(*pending_) : "";
}

void AppPage::applyReleases(const Package& package) {
    clearBox(releasesBox_);
    if (!package.AppStream || package.AppStream->Releases.empty()) {
        gtk_widget_set_visible(GTK_WIDGET(releasesBox_), FALSE);
        return;
    }
    const auto& releases = package.AppStream->Releases;
    GtkWidget* title = gtk_label_new(_("What's New"));
    gtk_widget_add_css_class(title, "title-4");
    gtk_label_set_xalign(GTK_LABEL(title), 0);
    gtk_box_append(releasesBox_, title);
    std::string installed = shownInstalledVersion();
    gtk_box_append(releasesBox_, releaseCard(releases.front(), !installed.empty() && installed == releases.front().Version));
    if (releases.size() >= 2) {
        GtkWidget* list = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
        gtk_widget_add_css_class(list, "boxed-list");
        GtkWidget* row = adw_button_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Version History"));
        adw_button_row_set_end_icon_name(ADW_BUTTON_ROW(row), "go-next-symbolic");
        connectSignal(row, "activated",
                      alive_.guard([this, heading = rowHeading(package), releases](AdwButtonRow*) {
                          showVersionHistory(heading, releases);
                      }));
        gtk_list_box_append(GTK_LIST_BOX(list), row);
        gtk_box_append(releasesBox_, list);
    }
    gtk_widget_set_visible(GTK_WIDGET(releasesBox_), TRUE);
}

void AppPage::showVersionHistory(const std::string& heading, const std::vector<Release>& releases) {
    if (navView_ == nullptr) return;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_start(box, 18);
    gtk_widget_set_margin_end(box, 18);
    gtk_widget_set_margin_top(box, 18);
    gtk_widget_set_margin_bottom(box, 24);
    std::string installed = shownInstalledVersion();
    for (const auto& release : releases) {
        gtk_box_append(GTK_BOX(box), releaseCard(release, !installed.empty() && installed == release.Version));
    }
    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 720);
    adw_clamp_set_child(ADW_CLAMP(clamp), box);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), clamp);
    GtkWidget* header = adw_header_bar_new();
    host_.patchHeader(ADW_HEADER_BAR(header));
    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), header);
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), scroller);
    std::string title = formatWith(_("%s Releases"), heading);
    adw_navigation_view_push(navView_, adw_navigation_page_new(toolbar, title.c_str()));
}

}  // namespace store::ui
