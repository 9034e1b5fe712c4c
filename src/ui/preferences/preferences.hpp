#pragma once

// The preferences: what the window keeps of them between openings, and the
// opening itself. The dialog (preferences_dialog.hpp) and each backend subpage
// (source_subpage.hpp) are objects of their own that live exactly as long as
// their widgets, so a reply that arrives after the dialog was closed or the
// subpage popped finds its Alive gone and is dropped. What outlives them is
// here: the reported backends and the one write queue through which every
// settings, source, priority, token and clean-up write goes, one at a time,
// in the order the person made the changes.

#include <map>
#include <string>
#include <vector>

#include "base/request_tokens.hpp"
#include "base/work_queue.hpp"
#include "ui/host/page.hpp"
#include "ui/rules/preferences_rules.hpp"

namespace store::ui {

class PreferencesDialog;

class Preferences : public Page {
public:
    explicit Preferences(PageHost& host);
    ~Preferences() override;

    // Opens a fresh dialog over the window; nothing while there is no controller.
    void present();
    // Every backend list the daemons report, whoever asked for it.
    void showBackends(RequestTokens::Token tag, const std::vector<BackendInfo>& backends);
    // Handed to the open subpage, which drops what it did not ask for.
    void showRepositories(RequestTokens::Token tag, const Backend& backend, const std::vector<Repository>& repositories);

    // For the dialog and its subpages.
    PageHost& host() { return host_; }
    const Alive& alive() const { return alive_; }
    WorkQueue& writes() { return writes_; }
    const std::vector<BackendGroup>& groups() const { return groups_; }
    // The info last reported for a backend in a scope, or an empty one.
    BackendInfo info(const Backend& backend, const Scope& scope) const;
    // Whether some scope reports the backend as available.
    bool available(const Backend& backend) const;
    // A switch's change has been saved.
    void sourceSwitched(const Backend& backend, const Scope& scope, bool enabled);
    // Set by the dialog while it is open.
    void setOpenDialog(PreferencesDialog* dialog) { open_ = dialog; }

    // The open dialog, for tests.
    PreferencesDialog* openDialog() const { return open_; }

private:
    WorkQueue writes_{1};
    std::vector<BackendGroup> groups_;
    std::map<std::string, BackendInfo> infoByKey_;
    PreferencesDialog* open_ = nullptr;
};

}  // namespace store::ui
