#pragma once

// The card of one search hit in the explore page's grids (card_grid.hpp).

#include <gtk/gtk.h>

#include "ui/rules/listing_rules.hpp"

namespace store::ui {

class PageHost;

// Space between two cards of a grid: each card keeps half of it around itself.
inline constexpr int CardGap = 18;

// Icon, heading, summary, buttons and status of a hit under its hero picture.
GtkWidget* buildPackageCard(PageHost& host, const ListedHit& result);

// A card without a hit, and a card of either kind filled with another hit:
// a grid keeps its cards and fills them with the hits that come into sight.
// The hero is the first screenshot, else a large icon.
GtkWidget* newPackageCard();
void fillPackageCard(GtkWidget* card, PageHost& host, const ListedHit& result);

}  // namespace store::ui
