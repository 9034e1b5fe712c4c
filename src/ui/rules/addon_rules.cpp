/*
 * Builds the title and subtitle of an add-on row, joining only the facts that are set so that no
 * stray separator or blank line appears.
 */
#include "ui/rules/addon_rules.hpp"

#include "ui/rules/text_rules.hpp"

namespace store::ui {

std::string addonRowTitle(const AddonSummary& addon) {
    return addon.Name.empty() ? addon.ID : addon.Name;
}

std::string addonRowSubtitle(const AddonSummary& addon) {
    std::string facts = addon.Version;
    if (addon.Size > 0) facts += (facts.empty() ? "" : " • ") + formatSize(addon.Size);
    if (addon.Summary.empty()) return facts;
    return facts.empty() ? addon.Summary : addon.Summary + "\n" + facts;
}

}  // namespace store::ui
