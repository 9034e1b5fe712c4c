/*
 * Keeps the latest backend list for the preferences dialog and passes replies on while that dialog
 * is open. showBackends() fills the keyed map that the lookups read, so before the first reply
 * they find nothing. A switched source is noted in the map and reported to the host.
 */
#include "ui/sources.hpp"

#include <algorithm>

#include "ui/prefs_dialog.hpp"
#include "ui/window.hpp"

namespace store::ui {

SourcesPage::SourcesPage(PageHost& host) : Page(host) {}

SourcesPage::~SourcesPage() {
    // The dialog's object refers to this one; it must not outlive it.
    if (open_ != nullptr) adw_dialog_force_close(ADW_DIALOG(open_->widget()));
}

void SourcesPage::present() {
    // Needs a controller, and a second call while the dialog is open does nothing.
    if (!host_.controller() || open_ != nullptr) return;
    PrefsDialog::open(*this);
}

void SourcesPage::showBackends(RequestTokens::Token, const std::vector<BackendInfo>& backends) {
    groups_ = groupBackends(backends);
    // Emptied first, so backends missing from the new list do not linger.
    infoByKey_.clear();
    for (const auto& info : backends) infoByKey_[srcKey(info.Backend, info.Scope)] = info;
    if (open_ != nullptr) {
        open_->populateSources();
        open_->renderPriority();
    }
}

void SourcesPage::showRepositories(RequestTokens::Token tag, const Backend& backend,
                                   const std::vector<Repository>& repositories) {
    if (open_ != nullptr) open_->showRepositories(tag, backend, repositories);
}

BackendInfo SourcesPage::info(const Backend& backend, const Scope& scope) const {
    auto found = infoByKey_.find(srcKey(backend, scope));
    // An unknown pair yields a default BackendInfo, not an error.
    return found != infoByKey_.end() ? found->second : BackendInfo{};
}

bool SourcesPage::available(const Backend& backend) const {
    return std::ranges::any_of(infoByKey_, [&](const auto& entry) {
        return entry.second.Backend == backend && entry.second.Available;
    });
}

void SourcesPage::sourceSwitched(const Backend& backend, const Scope& scope, bool enabled) {
    if (auto found = infoByKey_.find(srcKey(backend, scope)); found != infoByKey_.end()) found->second.Disabled = !enabled;
    host_.setSourceDisabled(backend, scope, !enabled);
}

}  // namespace store::ui
