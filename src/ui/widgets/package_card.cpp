#include "ui/widgets/package_card.hpp"

#include <adwaita.h>
#include <glib/gi18n.h>

#include <optional>
#include <string>

#include "ui/fetch/icon_address.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/rules/listing_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

namespace {

constexpr int HeroWidth = 280;
// A card fills its grid column; its picture grows with it up to here.
constexpr int HeroMaxWidth = 480;
constexpr int HeroHeight = 160;
// A card's texts are as wide as this whatever they say, so every card is alike.
constexpr int HeadingChars = 18;
constexpr int SummaryChars = 22;

// What a card's fill changes; the rest of it stays as built. A card keeps
// every part a hit may need and shows those this hit has: filling it again
// creates and destroys no widget, so paging through a grid only lays out and
// draws what changed.
struct CardParts {
    GtkWidget* picture;      // the hero's first screenshot
    GtkWidget* heroIconBox;  // the hero without screenshots: a large icon
    GtkWidget* heroIcon;
    GtkWidget* icon;
    GtkWidget* heading;
    GtkWidget* summary;
    GtkWidget* donate;
    GtkWidget* addons;
    GtkWidget* status;
    // What the buttons act on: the hit shown now.
    PageHost* host = nullptr;
    std::string donationURL;
    std::optional<ListedHit> withAddons;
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

// The two clamps that keep a hero's size, around the picture and the large icon.
GtkWidget* heroFrame(CardParts& parts) {
    GtkWidget* outer = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(outer), HeroMaxWidth);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(outer), HeroMaxWidth);
    gtk_widget_set_size_request(outer, HeroWidth, HeroHeight);

    GtkWidget* inner = adw_clamp_new();
    gtk_orientable_set_orientation(GTK_ORIENTABLE(inner), GTK_ORIENTATION_VERTICAL);
    adw_clamp_set_maximum_size(ADW_CLAMP(inner), HeroHeight);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(inner), HeroHeight);
    adw_clamp_set_child(ADW_CLAMP(outer), inner);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    adw_clamp_set_child(ADW_CLAMP(inner), content);
    parts.picture = gtk_picture_new();
    gtk_widget_set_size_request(parts.picture, HeroWidth, HeroHeight);
    gtk_picture_set_can_shrink(GTK_PICTURE(parts.picture), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(parts.picture), GTK_CONTENT_FIT_COVER);
    gtk_box_append(GTK_BOX(content), parts.picture);

    parts.heroIconBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(parts.heroIconBox, HeroWidth, HeroHeight);
    gtk_widget_add_css_class(parts.heroIconBox, "view");
    parts.heroIcon = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(parts.heroIcon), 72);
    gtk_widget_set_halign(parts.heroIcon, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(parts.heroIcon, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(parts.heroIcon, TRUE);
    gtk_box_append(GTK_BOX(parts.heroIconBox), parts.heroIcon);
    gtk_box_append(GTK_BOX(content), parts.heroIconBox);
    return outer;
}

void fillHero(CardParts& parts, PageHost& host, const ListedHit& result) {
    bool shot = result.AppStream && !result.AppStream->Screenshots.empty();
    gtk_widget_set_visible(parts.picture, shot);
    gtk_widget_set_visible(parts.heroIconBox, !shot);
    // The previous hit's picture must not show while this one's is decoded;
    // asking for nothing also drops an answer still on its way.
    gtk_picture_set_paintable(GTK_PICTURE(parts.picture), nullptr);
    if (!shot) {
        host.icons().ApplyPicture(GTK_PICTURE(parts.picture), "");
        host.icons().Apply(GTK_IMAGE(parts.heroIcon), PickURL(result.IconURLs, result.IconURL, 128), FallbackAppIcon);
        return;
    }
    const Screenshot& first = result.AppStream->Screenshots.front();
    host.icons().ApplyPicture(GTK_PICTURE(parts.picture), first.Thumbnail.empty() ? first.URL : first.Thumbnail);
    // Nor its large icon, once a later hit has none.
    host.icons().Apply(GTK_IMAGE(parts.heroIcon), "", FallbackAppIcon);
}

GtkWidget* cardButtons(CardParts& parts) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    parts.donate = donationButton([&parts] { launchURL(parts.host->gtkWindow(), parts.donationURL); });
    parts.addons = addonButton(0, [&parts] {
        if (!parts.withAddons) return;
        SearchResult result = resultOf(*parts.withAddons);
        openAddonsDialog(*parts.host, installedScope(result), result);
    });
    // Cut rather than widen the card when a translation runs long.
    parts.status = textLabel("", {.classes = {"caption"}, .ellipsize = true});
    gtk_widget_set_valign(parts.status, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(box), parts.donate);
    gtk_box_append(GTK_BOX(box), parts.addons);
    gtk_box_append(GTK_BOX(box), parts.status);
    return box;
}

void fillButtons(CardParts& parts, const ListedHit& result) {
    parts.donationURL = result.AppStream ? result.AppStream->DonationURL : "";
    gtk_widget_set_visible(parts.donate, !parts.donationURL.empty());
    if (result.AddonCount > 0) {
        parts.withAddons = result;
        setAddonCount(parts.addons, static_cast<int>(result.AddonCount));
    } else {
        parts.withAddons.reset();
    }
    gtk_widget_set_visible(parts.addons, result.AddonCount > 0);
    gtk_label_set_text(GTK_LABEL(parts.status), result.Installed ? _("installed") : result.Backend.c_str());
    gtk_widget_remove_css_class(parts.status, result.Installed ? "dim-label" : "accent");
    gtk_widget_add_css_class(parts.status, result.Installed ? "accent" : "dim-label");
}

}  // namespace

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
    gtk_box_append(GTK_BOX(card), heroFrame(*parts));

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(row, 12, 12, 10, 12);
    parts->icon = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(parts->icon), 40);
    gtk_widget_set_valign(parts->icon, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), parts->icon);
    gtk_box_append(GTK_BOX(row), cardText(*parts));
    gtk_box_append(GTK_BOX(row), cardButtons(*parts));
    gtk_box_append(GTK_BOX(card), row);
    return card;
}

void fillPackageCard(GtkWidget* card, PageHost& host, const ListedHit& result) {
    auto* parts = static_cast<CardParts*>(g_object_get_data(G_OBJECT(card), PartsKey));
    parts->host = &host;
    fillHero(*parts, host, result);
    host.icons().Apply(GTK_IMAGE(parts->icon), PickURL(result.IconURLs, result.IconURL, 64), FallbackAppIcon);
    gtk_label_set_text(GTK_LABEL(parts->heading), rowHeading(result).c_str());
    gtk_label_set_text(GTK_LABEL(parts->summary), cardSummary(result).c_str());
    fillButtons(*parts, result);
}

GtkWidget* buildPackageCard(PageHost& host, const ListedHit& result) {
    GtkWidget* card = newPackageCard();
    fillPackageCard(card, host, result);
    return card;
}

}  // namespace store::ui
