#include "ui/library.hpp"

#include <glib/gi18n.h>

namespace store::ui {

namespace {

GtkWidget* emptyView() {
    GtkWidget* status = adw_status_page_new();
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(status), "view-grid-symbolic");
    adw_status_page_set_title(ADW_STATUS_PAGE(status), _("Nothing installed yet"));
    return status;
}

}  // namespace

LibraryPage::LibraryPage(Window& window) : SearchPage(window, _("Search installed apps"), emptyView()) {}

}  // namespace store::ui
