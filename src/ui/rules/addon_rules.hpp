#pragma once

// The texts of an add-on row. No GTK: tested without a display.

#include <string>

#include "storeapi/records.hpp"

namespace store::ui {

// The add-on's name, else its ID.
std::string addonRowTitle(const AddonSummary& addon);

// The summary, then "2.1 • 1.5 KiB" (version and size, each when set), one
// per line; empty when there is neither.
std::string addonRowSubtitle(const AddonSummary& addon);

}  // namespace store::ui
