/*
 * Reduces the running operations, kept by ID, to one translated sentence by walking a ranked table
 * until a type matches.
 */
#include "app/running_work.hpp"

#include <glib/gi18n.h>

#include <algorithm>
#include <array>

namespace store::app {

namespace {

struct Kind {
    std::string_view type;
    const char* reason;
};

// Weightiest first; an operation of another type gives a general reason.
constexpr std::array<Kind, 6> Kinds = {{
    {OpOSUpgrade, N_("Updating the operating system")},
    {OpOSRollback, N_("Changing the operating system")},
    {OpOSSwitch, N_("Changing the operating system")},
    {OpUpdate, N_("Updating software")},
    {OpInstall, N_("Installing software")},
    {OpUninstall, N_("Removing software")},
}};

}  // namespace

void RunningWork::started(const OperationView& view) {
    running_[view.ID] = view.Type;
}

bool RunningWork::ended(const std::string& id) {
    return running_.erase(id) > 0;
}

std::string RunningWork::inhibitReason() const {
    // The outer loop goes over the kinds, so rank decides and not the order of starting: a removal
    // begun before an install still gives "Installing software". N_ only marks the texts; _
    // translates them here.
    for (const Kind& kind : Kinds) {
        if (std::ranges::any_of(running_, [&](const auto& each) { return each.second == kind.type; })) {
            return _(kind.reason);
        }
    }
    return busy() ? _("Changing software") : "";
}

}  // namespace store::app
