#include "ui/preferences/preferences.hpp"

#include <algorithm>

#include "ui/preferences/preferences_dialog.hpp"
#include "ui/shell/window.hpp"

namespace store::ui {

Preferences::Preferences(PageHost& host) : Page(host) {}

Preferences::~Preferences() {
    // The dialog's object refers to this one; it must not outlive it.
    if (open_ != nullptr) adw_dialog_force_close(ADW_DIALOG(open_->widget()));
}

void Preferences::present() {
    if (!host_.controller() || open_ != nullptr) return;
    PreferencesDialog::open(*this);
}

void Preferences::showBackends(RequestTokens::Token, const std::vector<BackendInfo>& backends) {
    groups_ = groupBackends(backends);
    infoByKey_.clear();
    for (const auto& info : backends) infoByKey_[srcKey(info.Backend, info.Scope)] = info;
    if (open_ != nullptr) {
        open_->populateSources();
        open_->renderPriority();
    }
}

void Preferences::showRepositories(RequestTokens::Token tag, const Backend& backend,
                                   const std::vector<Repository>& repositories) {
    if (open_ != nullptr) open_->showRepositories(tag, backend, repositories);
}

BackendInfo Preferences::info(const Backend& backend, const Scope& scope) const {
    auto found = infoByKey_.find(srcKey(backend, scope));
    return found != infoByKey_.end() ? found->second : BackendInfo{};
}

bool Preferences::available(const Backend& backend) const {
    return std::ranges::any_of(infoByKey_, [&](const auto& entry) {
        return entry.second.Backend == backend && entry.second.Available;
    });
}

void Preferences::sourceSwitched(const Backend& backend, const Scope& scope, bool enabled) {
    if (auto found = infoByKey_.find(srcKey(backend, scope)); found != infoByKey_.end()) found->second.Disabled = !enabled;
    host_.setSourceDisabled(backend, scope, !enabled);
}

}  // namespace store::ui
