/*
 * Keeps the last reported backends in two forms, grouped for the page and keyed by backend and
 * scope for lookup, both replaced together.
 */
#include "ui/preferences/preferences_state.hpp"

namespace store::ui {

void PreferencesState::setBackends(const std::vector<BackendInfo>& backends) {
    groups_ = groupBackends(backends);
    infos_.clear();
    for (const auto& info : backends) infos_[{info.Backend, info.Scope}] = info;
}

BackendInfo PreferencesState::info(const Backend& backend, const Scope& scope) const {
    auto found = infos_.find({backend, scope});
    return found != infos_.end() ? found->second : BackendInfo{};
}

}  // namespace store::ui
