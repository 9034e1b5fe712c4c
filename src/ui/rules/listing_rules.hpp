#pragma once

// What a list of search hits keeps of each hit. A list may hold tens of
// thousands of hits for as long as it is shown, and its cards and the app
// page's first drawing use a few of their members; the app page asks for the
// whole package when it opens. No GTK: tested without a display.

#include "storeapi/records.hpp"

namespace store::ui {

// Frees the members no card, install rule or first drawing of the app page
// reads: the description (unless a card shows it for want of a summary), the
// homepage, the desktop entries, the single icon address where every icon
// size has one, and of the catalogue data the paragraphs, releases,
// screenshots after the card's, keywords, categories, translations, rating
// text and links other than the donation address.
void keepForListing(SearchResult& hit);

}  // namespace store::ui
