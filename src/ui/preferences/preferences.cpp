#include "ui/preferences/preferences.hpp"

#include "ui/preferences/preferences_dialog.hpp"

namespace store::ui {

Preferences::Preferences(PageHost& host) : Page(host) {
    // Backend lists answer no request of a page: the window and the dialog both ask.
    host.replies().listen(*this, alive_.watch());
}

Preferences::~Preferences() {
    // The dialog goes with the window's part, as it always did.
    if (open_ != nullptr) adw_dialog_force_close(ADW_DIALOG(open_->widget()));
}

void Preferences::present() {
    if (!host_.controller() || open_ != nullptr) return;
    open_ = PreferencesDialog::open(host_, state_);
    // Closed, or finalized with the window before it could be.
    open_->onGone(alive_.guard([this] { open_ = nullptr; }));
}

void Preferences::showBackends(RequestTokens::Token, const std::vector<BackendInfo>& backends) {
    host_.sourceSwitches().report(backends);
    state_->setBackends(backends);
    if (open_ != nullptr) {
        open_->populateSources();
        open_->renderPriority();
    }
}

}  // namespace store::ui
