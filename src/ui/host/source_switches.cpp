/*
 * Remembers which pairs of backend and scope are switched off; a pair with no entry counts as on.
 */
#include "ui/host/source_switches.hpp"

namespace store::ui {

bool SourceSwitches::disabled(const Backend& backend, const Scope& scope) const {
    auto found = disabled_.find({backend, scope});
    return found != disabled_.end() && found->second;
}

void SourceSwitches::set(const Backend& backend, const Scope& scope, bool disabled) {
    // Switching on stores false instead of erasing the entry, which disabled answers the same way.
    disabled_[{backend, scope}] = disabled;
}

void SourceSwitches::report(const std::vector<BackendInfo>& backends) {
    disabled_.clear();
    for (const auto& info : backends) {
        if (info.Disabled) disabled_[{info.Backend, info.Scope}] = true;
    }
}

}  // namespace store::ui
