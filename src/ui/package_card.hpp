#pragma once

// The card of one search hit in the explore page's grids.

#include <gtk/gtk.h>

#include "storeapi/records.hpp"

namespace store::ui {

class Window;

// Icon, heading, summary, buttons and status of a hit under its hero picture.
GtkFlowBoxChild* buildPackageCard(Window& window, const SearchResult& result);

// The picture area of a card: the first screenshot, else a large icon.
GtkWidget* buildCardHero(Window& window, const SearchResult& result);

}  // namespace store::ui
