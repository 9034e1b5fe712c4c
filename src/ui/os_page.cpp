/*
 * Sets up the system page with its status stack on the empty state, and supplies the tab's
 * description and the refresh button's tooltip.
 */
#include "ui/os_page.hpp"

#include <glib/gi18n.h>

namespace store::ui {

OSPage::OSPage(PageHost& host)
    : Page(host), content_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {.emptyIcon = "application-x-firmware-symbolic"}) {
    content_.showEmpty();
}

View::Tab OSPage::tab() const {
    return {.name = "system", .title = _("System"), .icon = "application-x-firmware-symbolic", .shownAtStart = false};
}

std::string OSPage::refreshTooltip() const {
    return _("Check for Updates");
}

}  // namespace store::ui
