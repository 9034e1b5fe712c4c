/*
 * Puts a navigation view in a bare window and shows apps in one page, which the first openApp
 * makes and later ones reuse.
 */
#include "support/fake_host.hpp"

namespace store::testing {

FakeHost::FakeHost()
    : window_(ADW_WINDOW(adw_window_new())), navigation_(ADW_NAVIGATION_VIEW(adw_navigation_view_new())) {
    // Held until the host goes, like the window's.
    g_object_ref(window_);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    adw_window_set_content(window_, GTK_WIDGET(navigation_));
}

FakeHost::~FakeHost() {
    // Destroying drops GTK's own reference; the one taken in the constructor keeps the pointer
    // valid for the unref.
    gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(window_);
}

void FakeHost::openApp(const SearchResult& result) {
    if (!appPage) appPage = std::make_unique<ui::AppPage>(*this);
    appPage->attach(navigation_);
    appPage->Show(result);
}

}  // namespace store::testing
