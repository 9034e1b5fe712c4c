#pragma once

// A view with a search bar at its top that the window's search toggle opens.

#include <adwaita.h>

#include "ui/host/page.hpp"
#include "ui/host/view.hpp"

namespace store::ui {

class SearchPage : public Page, public View {
public:
    SearchPage(PageHost& host, const char* placeholder);

    GtkWidget* widget() const override { return box_; }
    GtkSearchBar* searchBar() const override { return bar_; }
    // Opens (and focuses) or closes the search bar.
    void setSearch(bool active) override;
    GtkSearchEntry* searchEntry() const { return entry_; }

protected:
    // What goes below the search bar; called once by the constructor of the view.
    void setContent(GtkWidget* content);

private:
    GtkWidget* box_;
    GtkSearchBar* bar_;
    GtkSearchEntry* entry_;
};

}  // namespace store::ui
