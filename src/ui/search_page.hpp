#pragma once

// A page with a search bar at its top that the window's search toggle opens.

#include <adwaita.h>

#include "ui/page.hpp"

namespace store::ui {

class SearchPage : public Page {
public:
    // content goes below the search bar.
    SearchPage(Window& window, const char* placeholder, GtkWidget* content);

    GtkWidget* widget() const { return box_; }
    // Opens (and focuses) or closes the search bar.
    void setSearch(bool active);
    GtkSearchEntry* searchEntry() const { return entry_; }

private:
    GtkWidget* box_;
    GtkSearchBar* bar_;
    GtkSearchEntry* entry_;
};

}  // namespace store::ui
