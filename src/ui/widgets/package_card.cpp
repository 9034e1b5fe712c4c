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

void addCardButtons(GtkBox* box, PageHost& host, const SearchResult& result) {
    if (result.AppStream && !result.AppStream->DonationURL.empty()) {
        gtk_box_append(box, donationButton(host.gtkWindow(), result.AppStream->DonationURL));
    }
    if (result.AddonCount > 0) {
        auto open = host.alive().guard([&host, result] { openAddonsDialog(host, installedScope(result), result); });
        gtk_box_append(box, addonButton(static_cast<int>(result.AddonCount), open));
    }
    gtk_box_append(box, statusLabel(result));
}

// What a card's fill changes; the rest of it stays as built.
struct CardParts {
    GtkWidget* hero;  // the inner clamp, around the picture or the large icon
    GtkWidget* icon;
    GtkWidget* heading;
    GtkWidget* summary;
    GtkWidget* buttons;
};

constexpr char PartsKey[] = "store-card-parts";

GtkWidget* cardText(CardParts& parts) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    parts.heading = textLabel(
        "", {.classes = {"heading"}, .ellipsize = true, .widthChars = HeadingChars, .maxChars = HeadingChars});
    parts.summary = textLabel(
        "",
        {.classes = {"dim-label", "caption"}, .ellipsize = true, .widthChars = SummaryChars, .maxChars = SummaryChars});
    gtk_box_append(GTK_BOX(box), parts.heading);
    gtk_box_append(GTK_BOX(box), parts.summary);
    return box;
}

// The two clamps that keep a hero's size; content goes in the inner one.
GtkWidget* heroFrame(GtkWidget** inner) {
    GtkWidget* outer = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(outer), HeroMaxWidth);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(outer), HeroMaxWidth);
    gtk_widget_set_size_request(outer, HeroWidth, HeroHeight);

    *inner = adw_clamp_new();
    gtk_orientable_set_orientation(GTK_ORIENTABLE(*inner), GTK_ORIENTATION_VERTICAL);
    adw_clamp_set_maximum_size(ADW_CLAMP(*inner), HeroHeight);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(*inner), HeroHeight);
    adw_clamp_set_child(ADW_CLAMP(outer), *inner);
    return outer;
}

GtkWidget* heroContent(PageHost& host, const SearchResult& result) {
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
    return content;
}

}  // namespace

GtkWidget* buildCardHero(PageHost& host, const SearchResult& result) {
    GtkWidget* inner = nullptr;
    GtkWidget* outer = heroFrame(&inner);
    adw_clamp_set_child(ADW_CLAMP(inner), heroContent(host, result));
    return outer;
}

GtkWidget* newPackageCard() {
    auto* parts = new CardParts{};
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_set_data_full(G_OBJECT(card), PartsKey, parts,
                           [](gpointer data) { delete static_cast<CardParts*>(data); });
    gtk_widget_add_css_class(card, "card");
    gtk_widget_add_css_class(card, "activatable");
    gtk_widget_set_overflow(card, GTK_OVERFLOW_HIDDEN);
    // As wide as its grid column, whatever its texts, with a gutter of CardGap
    // to the next card.
    gtk_widget_set_hexpand(card, FALSE);
    gtk_widget_set_vexpand(card, FALSE);
    gtk_widget_set_valign(card, GTK_ALIGN_START);
    setMargins(card, CardGap / 2);
    gtk_box_append(GTK_BOX(card), heroFrame(&parts->hero));

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(row, 12, 12, 10, 12);
    parts->icon = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(parts->icon), 40);
    gtk_widget_set_valign(parts->icon, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), parts->icon);
    gtk_box_append(GTK_BOX(row), cardText(*parts));
    parts->buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(parts->buttons, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), parts->buttons);
    gtk_box_append(GTK_BOX(card), row);
    return card;
}

void fillPackageCard(GtkWidget* card, PageHost& host, const SearchResult& result) {
    auto* parts = static_cast<CardParts*>(g_object_get_data(G_OBJECT(card), PartsKey));
    adw_clamp_set_child(ADW_CLAMP(parts->hero), heroContent(host, result));
    host.icons().Apply(GTK_IMAGE(parts->icon), PickURL(result.IconURLs, result.IconURL, 64), FallbackAppIcon);
    gtk_label_set_text(GTK_LABEL(parts->heading), rowHeading(result).c_str());
    gtk_label_set_text(GTK_LABEL(parts->summary), cardSummary(result).c_str());
    while (GtkWidget* child = gtk_widget_get_first_child(parts->buttons))
        gtk_box_remove(GTK_BOX(parts->buttons), child);
    addCardButtons(GTK_BOX(parts->buttons), host, result);
}

GtkWidget* buildPackageCard(PageHost& host, const SearchResult& result) {
    GtkWidget* card = newPackageCard();
    fillPackageCard(card, host, result);
    return card;
}

}  // namespace store::ui
