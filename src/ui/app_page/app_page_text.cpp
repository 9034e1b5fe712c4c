// The app page's reading: description, "What's New" and the version history.

#include <glib/gi18n.h>

#include <chrono>

#include "base/signal.hpp"
#include "ui/widgets/description_view.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/rules/release_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

std::int64_t nowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One release as a card: a header row with the version, an optional mark and the date, then the
// notes. It comes back unparented, so the caller has to put it in a container, which then owns it.
GtkWidget* releaseCard(const Release& release, bool installed) {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_add_css_class(card, "card");
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    setMargins(top, 12, 12, 12, 0);
    gtk_box_append(GTK_BOX(top), textLabel(release.Version, {.classes = {"heading"}}));
    if (installed) {
        GtkWidget* mark =
            textLabel(C_("release state", "Installed"), {.classes = {"caption", "accent"}, .xalign = 0.5});
        gtk_widget_set_valign(mark, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(top), mark);
    }
    GtkWidget* date =
        textLabel(relativeReleaseDate(release.Date, nowUnix()), {.classes = {"dim-label", "caption"}, .xalign = 0.5});
    // Taking the spare width and aligning to its end pushes the date to the far edge, however long
    // the version is.
    gtk_widget_set_hexpand(date, TRUE);
    gtk_widget_set_halign(date, GTK_ALIGN_END);
    gtk_box_append(GTK_BOX(top), date);
    gtk_box_append(GTK_BOX(card), top);

    std::string notes = releaseNotes(release.Notes);
    if (notes.empty()) {
        // The header row has no bottom margin of its own because the notes below bring 12 pixels;
        // without notes it needs them itself, or the text would touch the card's edge.
        gtk_widget_set_margin_bottom(top, 12);
        return card;
    }
    GtkWidget* body = textLabel(notes, {.classes = {"dim-label"}, .wrap = true});
    gtk_label_set_wrap_mode(GTK_LABEL(body), PANGO_WRAP_WORD_CHAR);
    setMargins(body, 12, 12, 0, 12);
    gtk_box_append(GTK_BOX(card), body);
    return card;
}

}  // namespace

// AppStream paragraphs win; the plain Description is the fallback, as one paragraph. With neither,
// the list stays empty and the view is hidden rather than removed, ready for the next package.
void AppPage::renderDescription(const Package& package) {
    std::vector<std::string> paragraphs;
    if (package.AppStream && !package.AppStream->Paragraphs.empty()) {
        paragraphs = package.AppStream->Paragraphs;
    } else if (!package.Description.empty()) {
        paragraphs = {package.Description};
    }
    // Built on the first call only; appending on later calls too would stack a second view under
    // the first.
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

// Rebuilds the section from nothing, so a repeated call leaves no duplicates. The first release
// gets a card of its own; only from two releases up is there a row leading to the full list.
void AppPage::applyReleases(const Package& package) {
    removeChildren(releasesBox_);
    if (!package.AppStream || package.AppStream->Releases.empty()) {
        gtk_widget_set_visible(GTK_WIDGET(releasesBox_), FALSE);
        return;
    }
    const auto& releases = package.AppStream->Releases;
    gtk_box_append(releasesBox_, textLabel(_("What's New"), {.classes = {"title-4"}}));
    std::string installed = shownInstalledVersion();
    // The emptiness test matters: without it a release with no version would equal the empty
    // string of an app that is not installed and get the mark.
    gtk_box_append(releasesBox_, releaseCard(releases.front(), !installed.empty() && installed == releases.front().Version));
    if (releases.size() >= 2) {
        GtkWidget* list = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
        gtk_widget_add_css_class(list, "boxed-list");
        GtkWidget* row = adw_button_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Version History"));
        adw_button_row_set_end_icon_name(ADW_BUTTON_ROW(row), "go-next-symbolic");
        // The handler owns copies of the heading and the list, since package is only a reference
        // and may be gone when the row is activated.
        connectSignal(row, "activated",
                      alive_.guard([this, heading = rowHeading(package), releases](AdwButtonRow*) {
                          showVersionHistory(heading, releases);
                      }));
        gtk_list_box_append(GTK_LIST_BOX(list), row);
        gtk_box_append(releasesBox_, list);
    }
    gtk_widget_set_visible(GTK_WIDGET(releasesBox_), TRUE);
}

// The installed version is read again here, at the click, so the marks follow pending_ as it is
// now and not as it was when the row was built.
void AppPage::showVersionHistory(const std::string& heading, const std::vector<Release>& releases) {
    if (navView_ == nullptr) return;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    setMargins(box, 18, 18, 18, 24);
    std::string installed = shownInstalledVersion();
    for (const auto& release : releases) {
        gtk_box_append(GTK_BOX(box), releaseCard(release, !installed.empty() && installed == release.Version));
    }
    GtkWidget* column = scrolledColumn(box, 720);
    // Translators: %s is the app's name; the title of the page listing all its releases.
    adw_navigation_view_push(navView_, navigationPage(printfText(_("%s Releases"), heading.c_str()), column, &host_));
}

}  // namespace store::ui
