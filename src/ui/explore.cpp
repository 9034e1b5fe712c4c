/*
 * Builds the explore tab as a search page whose content is a status stack around an empty vertical
 * box, with texts for loading and for failure.
 */
#include "ui/explore.hpp"

#include <glib/gi18n.h>

namespace store::ui {

ExplorePage::ExplorePage(PageHost& host)
    : SearchPage(host, _("Search apps")),
      browse_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0),
              {.loading = _("Loading categories…"), .errorTitle = _("Could not load categories")},
              [this] { loadCategoriesOnce(); }) {
    setContent(browse_.widget());
}

View::Tab ExplorePage::tab() const {
    return {.name = "explore", .title = _("Explore"), .icon = "web-browser-symbolic"};
}

}  // namespace store::ui
