#pragma once

// The card of one search hit in the explore page's grids.

#include <gtk/gtk.h>

#include "storeapi/records.hpp"

namespace store::ui {

class PageHost;

// Icon, heading, summary, buttons and status of a hit under its hero picture.
GtkFlowBoxChild* buildPackageCard(PageHost& host, const SearchResult& result);

// The picture area of a card: the first screenshot, else a large icon.
GtkWidget* buildCardHero(PageHost& host, const SearchResult& result);

}  // namespace store::ui
