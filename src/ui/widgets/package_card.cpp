#include "ui/widgets/package_card.hpp"

#include <adwaita.h>
#include <glib/gi18n.h>

#include "ui/fetch/icon_address.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace store::ui {

namespace {

constexpr int HeroWidth = 280;
// A card fills its grid column; its picture grows with it up to here.
constexpr int HeroMaxWidth = 480;
constexpr int HeroHeight = 160;
// A card's texts are as wide as this whatever they say, so every card is alike.
constexpr int HeadingChars = 18;
constexpr int SummaryChars = 22;

GtkWidget* iconImage(PageHost& host, const Package& package, int pixelSize, int targetSize) {
    GtkWidget* image = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(image), pixelSize);
    host.icons().Apply(GTK_IMAGE(image), PickURL(package.IconURLs, package.IconURL, targetSize), FallbackAppIcon);
    return image;
}

GtkWidget* statusLabel(const SearchResult& result) {
    // Cut rather than widen the card when a translation runs long.
    GtkWidget* label = textLabel(result.Installed ? _("installed") : result.Backend,
                                 {.classes = {"caption", result.Installed ? "accent" : "dim-label"}, .ellipsize = true});
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    return label;
}

GtkWidget* cardButtons(PageHost& host, const SearchResult& result) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    if (result.AppStream && !result.AppStream->DonationURL.empty()) {
        gtk_box_append(GTK_BOX(box), donationButton(host.gtkWindow(), result.AppStream->DonationURL));
    }
    if (result.AddonCount > 0) {
        auto open = host.alive().guard([&host, result] { openAddonsDialog(host, installedScope(result), result); });
        gtk_box_append(GTK_BOX(box), addonButton(static_cast<int>(result.AddonCount), open));
    }
    gtk_box_append(GTK_BOX(box), statusLabel(result));
    return box;
}

GtkWidget* cardText(const SearchResult& result) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(box), textLabel(rowHeading(result), {.classes = {"heading"},
                                                                .ellipsize = true,
                                                                .widthChars = HeadingChars,
                                                                .maxChars = HeadingChars}));
    gtk_box_append(GTK_BOX(box), textLabel(cardSummary(result), {.classes = {"dim-label", "caption"},
                                                                 .ellipsize = true,
                                                                 .widthChars = SummaryChars,
                                                                 .maxChars = SummaryChars}));
    return box;
}

}  // namespace

GtkWidget* buildCardHero(PageHost& host, const SearchResult& result) {
    GtkWidget* outer = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(outer), HeroMaxWidth);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(outer), HeroMaxWidth);
    gtk_widget_set_size_request(outer, HeroWidth, HeroHeight);

    GtkWidget* inner = adw_clamp_new();
    gtk_orientable_set_orientation(GTK_ORIENTABLE(inner), GTK_ORIENTATION_VERTICAL);
    adw_clamp_set_maximum_size(ADW_CLAMP(inner), HeroHeight);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(inner), HeroHeight);
    adw_clamp_set_child(ADW_CLAMP(outer), inner);

    GtkWidget* content;
    if (result.AppStream && !result.AppStream->Screenshots.empty()) {
        const Screenshot& shot = result.AppStream->Screenshots.front();
        content = gtk_picture_new();
        gtk_widget_set_size_request(content, HeroWidth, HeroHeight);
        gtk_picture_set_can_shrink(GTK_PICTURE(content), TRUE);
        gtk_picture_set_content_fit(GTK_PICTURE(content), GTK_CONTENT_FIT_COVER);
        host.icons().ApplyPicture(GTK_PICTURE(content), shot.Thumbnail.empty() ? shot.URL : shot.Thumbnail);
    } else {
        content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_size_request(content, HeroWidth, HeroHeight);
        gtk_widget_add_css_class(content, "view");
        GtkWidget* icon = iconImage(host, result, 72, 128);
        gtk_widget_set_halign(icon, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
        gtk_widget_set_vexpand(icon, TRUE);
        gtk_box_append(GTK_BOX(content), icon);
    }
    adw_clamp_set_child(ADW_CLAMP(inner), content);
    return outer;
}

GtkWidget* buildPackageCard(PageHost& host, const SearchResult& result) {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(card, "card");
    gtk_widget_add_css_class(card, "activatable");
    gtk_widget_set_overflow(card, GTK_OVERFLOW_HIDDEN);
    // As wide as its grid column, whatever its texts, with a gutter of CardGap
    // to the next card.
    gtk_widget_set_hexpand(card, FALSE);
    gtk_widget_set_vexpand(card, FALSE);
    gtk_widget_set_valign(card, GTK_ALIGN_START);
    setMargins(card, CardGap / 2);
    gtk_box_append(GTK_BOX(card), buildCardHero(host, result));

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(row, 12, 12, 10, 12);
    GtkWidget* icon = iconImage(host, result, 40, 64);
    gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), icon);
    gtk_box_append(GTK_BOX(row), cardText(result));
    gtk_box_append(GTK_BOX(row), cardButtons(host, result));
    gtk_box_append(GTK_BOX(card), row);
    return card;
}

}  // namespace store::ui
