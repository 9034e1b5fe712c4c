/*
 * Sets up the library view as a search page whose content starts in its empty state.
 */
#include "ui/library.hpp"

#include <glib/gi18n.h>

namespace store::ui {

LibraryPage::LibraryPage(PageHost& host)
    : SearchPage(host, _("Search your library...")),
      content_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0),
               {.emptyIcon = "view-grid-symbolic", .emptyTitle = _("Nothing installed yet")}) {
    content_.showEmpty();
    // The base constructor has already placed the search bar, so the content lands below it.
    setContent(content_.widget());
}

View::Tab LibraryPage::tab() const {
    return {.name = "library", .title = _("Library"), .icon = "view-grid-symbolic"};
}

std::string LibraryPage::refreshTooltip() const {
    return _("Refresh");
}

}  // namespace store::ui
