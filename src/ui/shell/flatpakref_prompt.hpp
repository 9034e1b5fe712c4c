#pragma once

// Installing from a .flatpakref: fetch it, show what it names, and hand its
// text to the daemon the user picks.

#include <string>

#include "ui/host/page_host.hpp"

namespace store::ui {

// Fetches and parses the file in the background, then asks where to install
// it; failures are toasts. Without a controller the question is not asked.
void openFlatpakref(PageHost& host, const std::string& source);

}  // namespace store::ui
