#pragma once

// Widgets, dialogs and lookups that several pages share.

#include <adwaita.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/gobject_ptr.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

// Loads the program's style sheet and its own icons for the default display;
// later calls do nothing.
void installStoreCSS();

// A flat icon-only button whose tooltip is also its accessible name.
GtkWidget* flatIconButton(const char* icon, const std::string& tooltip);

// A flat round button that opens the donation address.
GtkWidget* donationButton(GtkWindow* window, const std::string& address);

// Opens the add-ons of a package; without onClick the button is insensitive.
GtkWidget* addonButton(int count, std::function<void()> onClick);

// Asks before uninstalling name (and its add-ons); only "Uninstall" runs confirm.
void confirmUninstall(GtkWidget* parent, const std::string& name, int addonCount, std::function<void()> confirm);

// Opens the address in the user's browser. Only web addresses (http, https)
// are opened: addresses come from daemons and catalogues, and another scheme
// could start any program; anything else (and an empty address) does nothing.
void launchURL(GtkWindow* window, const std::string& address);

// The installed application of a hit: the desktop entry whose ID is its app
// ID, ID or name (the first non-empty one that exists) + ".desktop"; empty
// when there is none. Looks up only those entries, not every application.
GObjectPtr<GAppInfo> desktopAppInfo(const SearchResult& result);

// Whether system-wide changes can be authorised here (pkexec or run0 exists).
bool canEscalate();

void clearListBox(GtkListBox* list);
void clearFlowBox(GtkFlowBox* flow);

// Shows page on the navigation view: pops back to it when it is already on
// the stack (a page can be pushed only once), else pushes it.
void pushOrReturn(AdwNavigationView* nav, AdwNavigationPage* page);

}  // namespace store::ui
