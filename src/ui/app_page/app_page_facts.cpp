// The app page's facts: statistics tiles, links and category pills.

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "config.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/category_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

namespace {

// Makes the flow box child itself, where gtk_flow_box_append would otherwise wrap the tile in one,
// so that focus can be turned off on it: tiles only show facts and should not be stops for the Tab
// key. The value is cut with an ellipsis when too long, while the caption wraps.
GtkWidget* statTile(const std::string& value, const char* caption) {
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_add_css_class(tile, "card");
    gtk_widget_set_hexpand(tile, TRUE);
    setMargins(tile, 0, 0, 2, 2);
    GtkWidget* valueLabel = textLabel(value, {.classes = {"heading"}, .xalign = 0.5, .ellipsize = true});
    setMargins(valueLabel, 12, 12, 10, 0);
    gtk_box_append(GTK_BOX(tile), valueLabel);
    // A caption longer than the tile in another language wraps, inside a word too.
    GtkWidget* captionLabel = textLabel(caption, {.classes = {"dim-label", "caption"}, .xalign = 0.5, .wrap = true});
    gtk_label_set_wrap_mode(GTK_LABEL(captionLabel), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(GTK_LABEL(captionLabel), GTK_JUSTIFY_CENTER);
    setMargins(captionLabel, 12, 12, 0, 10);
    gtk_box_append(GTK_BOX(tile), captionLabel);
    GtkWidget* child = gtk_flow_box_child_new();
    gtk_widget_set_focusable(child, FALSE);
    gtk_flow_box_child_set_child(GTK_FLOW_BOX_CHILD(child), tile);
    return child;
}

}  // namespace

// Builds the tiles afresh, each only if its value is known; zero or an empty text counts as
// unknown. One size tile is shown at most: with both sizes above 0 it is "Installed", and with
// InstalledSize 0 and Size above 0 it is "Size".
void AppPage::applyStats(const Package& package) {
    removeChildren(statsBox_);
    if (package.InstalledSize > 0) {
        gtk_flow_box_append(statsBox_, statTile(formatSize(package.InstalledSize), C_("installed size", "Installed")));
    } else if (package.Size > 0) {
        gtk_flow_box_append(statsBox_, statTile(formatSize(package.Size), C_("download size", "Size")));
    }
    if (!package.License.empty()) gtk_flow_box_append(statsBox_, statTile(package.License, _("License")));
    if (std::string source = appPageSource(package); !source.empty()) {
        gtk_flow_box_append(statsBox_, statTile(source, C_("origin of an app", "Source")));
    }
    // A rating of 0 gets no tile, so the page does not show "0+".
    if (package.AppStream && package.AppStream->ContentRatingAge > 0) {
        // Translators: the youngest age the app is meant for ("12+").
        std::string age = printfText(_("%d+"), static_cast<int>(package.AppStream->ContentRatingAge));
        gtk_flow_box_append(statsBox_, statTile(age, _("Age")));
    }
    if (package.RecentDownloads > 0) {
        gtk_flow_box_append(statsBox_, statTile(formatDownloads(package.RecentDownloads), _("Downloads/Month")));
    }
    // Asks the box itself whether a tile was added, so a new kind of tile needs no change here.
    gtk_widget_set_visible(GTK_WIDGET(statsBox_), gtk_widget_get_first_child(GTK_WIDGET(statsBox_)) != nullptr);
}

// Old pills go before the early return, so an app without categories leaves the box both empty and
// hidden. A pill shows the display name, but its click hands the host the category as the package
// spells it.
void AppPage::applyCategories(const Package& package) {
    removeChildren(categories_);
    bool any = package.AppStream && !package.AppStream->Categories.empty();
    gtk_widget_set_visible(GTK_WIDGET(categories_), any);
    if (!any) return;
    for (const std::string& category : package.AppStream->Categories) {
        std::string name = categoryDisplayName(category);
        GtkWidget* label = textLabel(name, {.classes = {"caption"}, .xalign = 0.5});
        GtkWidget* pill = gtk_button_new();
        gtk_button_set_child(GTK_BUTTON(pill), label);
        gtk_widget_add_css_class(pill, "pill");
        // Translators: %s is the name of a category of apps.
        gtk_widget_set_tooltip_text(pill, printfText(_("Browse %s"), name.c_str()).c_str());
        // The pill may outlive the page in the widget tree; the host lives as long as the page.
        connectSignal(pill, "clicked",
                      alive_.guard([this, category](GtkButton*) { host_.showCategory(category); }));
        gtk_flow_box_append(categories_, pill);
    }
}

// The title lives in linksBox_ along with the cards, so removeChildren takes both and both are
// made again. With no links the whole box is hidden, title included.
void AppPage::applyLinks(const Package& package) {
    removeChildren(linksBox_);
    auto links = collectLinks(package, STORE_CATALOGUE_LINK_BASE);
    gtk_widget_set_visible(GTK_WIDGET(linksBox_), !links.empty());
    if (links.empty()) return;
    gtk_box_append(linksBox_, textLabel(_("Links"), {.classes = {"title-4"}}));
    GtkWidget* flow = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(flow), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(flow), 12);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(flow), 12);
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(flow), 1);
    // Three links on a wide window make a row of two and a row of one, and equal cell sizes keep
    // the last card as wide as the others; on a narrow window they stack singly.
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(flow), 2);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(flow), TRUE);
    gtk_widget_set_hexpand(flow, TRUE);
    for (const auto& link : links) gtk_flow_box_append(GTK_FLOW_BOX(flow), linkCard(link.title, link.url, link.icon));
    gtk_box_append(linksBox_, flow);
}

// Shows the address in the form displayURL gives, cut with an ellipsis if it is still too long,
// while both buttons work on the full url. They capture copies of it, because the links in
// applyLinks are gone by the time of a click.
GtkWidget* AppPage::linkCard(const std::string& title, const std::string& url, const std::string& icon) {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_add_css_class(card, "card");
    gtk_widget_set_hexpand(card, TRUE);

    GtkWidget* image = gtk_image_new_from_icon_name(icon.c_str());
    gtk_image_set_pixel_size(GTK_IMAGE(image), 22);
    gtk_widget_set_margin_start(image, 12);
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(card), image);

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
    setMargins(text, 0, 0, 8, 8);
    gtk_box_append(GTK_BOX(text), textLabel(title, {.classes = {"heading"}, .ellipsize = true, .maxChars = 22}));
    gtk_box_append(GTK_BOX(text), textLabel(displayURL(url), {.classes = {"dim-label", "caption"},
                                                              .ellipsize = true,
                                                              .maxChars = 26}));
    gtk_box_append(GTK_BOX(card), text);

    GtkWidget* copy = flatIconButton("edit-copy-symbolic", _("Copy Link"));
    GtkWindow* window = host_.gtkWindow();
    // Guarded by alive_ because the toast goes through host_, a member of the page, and the card
    // may still be in the widget tree after the page is gone.
    connectSignal(copy, "clicked", alive_.guard([this, window, url](GtkButton*) {
                      gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(window)), url.c_str());
                      host_.toast(_("Link copied"));
                  }));
    gtk_box_append(GTK_BOX(card), copy);
    GtkWidget* open = flatIconButton("adw-external-link-symbolic", _("Open Link"));
    gtk_widget_set_margin_end(open, 8);
    // Uses no member of the page, only the window and its own copy of the address, so it goes
    // without the guard the copy button has.
    connectSignal(open, "clicked", [window, url](GtkButton*) { launchURL(window, url); });
    gtk_box_append(GTK_BOX(card), open);
    return card;
}

}  // namespace store::ui
