#pragma once

// Starting other programs: the browser for an address, an installed
// application, the tools that authorise system-wide changes.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "base/gobject_ptr.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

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

}  // namespace store::ui
