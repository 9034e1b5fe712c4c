#pragma once

// The preferences: what the window keeps of them between openings, and the
// opening itself. The dialog (preferences_dialog.hpp) and each backend subpage
// (source_subpage.hpp) are objects of their own that live exactly as long as
// their widgets, so a reply that arrives after the dialog was closed or the
// subpage popped finds its Alive gone and is dropped. What they share with
// this part (the reported backends, the write queue) is a PreferencesState
// that each of them holds, so none of it goes while one of them still lives.

#include <memory>
#include <vector>

#include "base/request_tokens.hpp"
#include "ui/host/page.hpp"
#include "ui/preferences/preferences_state.hpp"

namespace store::ui {

class PreferencesDialog;

class Preferences : public Page, public ReplyReceiver {
public:
    explicit Preferences(PageHost& host);
    ~Preferences() override;

    // Opens a fresh dialog over the window; nothing while there is no controller.
    void present();
    // Every backend list the daemons report, whoever asked for it.
    void showBackends(RequestTokens::Token tag, const std::vector<BackendInfo>& backends) override;

    // The open dialog, for tests; null when none.
    PreferencesDialog* openDialog() const { return open_; }
    // What the dialogs share, for tests.
    const std::shared_ptr<PreferencesState>& state() const { return state_; }

private:
    std::shared_ptr<PreferencesState> state_ = std::make_shared<PreferencesState>();
    PreferencesDialog* open_ = nullptr;
};

}  // namespace store::ui
