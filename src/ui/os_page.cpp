#include "ui/os_page.hpp"

#include <adwaita.h>

namespace store::ui {

OSPage::OSPage(Window& window) : Page(window), root_(adw_status_page_new()) {
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(root_), "application-x-firmware-symbolic");
}

}  // namespace store::ui
