#pragma once

// The subpage of one backend in one scope: its "Settings" (the Nix, Homebrew
// and AppImage policies and the AppImage token) and its "Repositories".
// Owned by its AdwNavigationPage, so it goes when the page is popped and
// finalized; replies come back through its Alive, and repository lists carry
// the tag of the request this subpage made.

#include <adwaita.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/alive.hpp"
#include "base/request_tokens.hpp"
#include "ui/host/page_host.hpp"
#include "ui/preferences/preferences_state.hpp"
#include "ui/preferences/settings_writer.hpp"
#include "ui/widgets/updating.hpp"

namespace store::ui {

class SourceSubpage : public ReplyReceiver {
public:
    // Builds the subpage, pushes it onto the dialog and starts its loads.
    static SourceSubpage* open(PageHost& host, std::shared_ptr<PreferencesState> state, AdwPreferencesDialog* dialog,
                               const Backend& backend, const Scope& scope);
    ~SourceSubpage() override;
    SourceSubpage(const SourceSubpage&) = delete;
    SourceSubpage& operator=(const SourceSubpage&) = delete;

    // gone runs when the subpage goes.
    void onGone(std::function<void()> gone) { gone_ = std::move(gone); }
    void showRepositories(RequestTokens::Token tag, const Backend& backend,
                          const std::vector<Repository>& list) override;

private:
    SourceSubpage(PageHost& host, std::shared_ptr<PreferencesState> state, Backend backend, Scope scope);

    GtkWidget* build();
    GtkWidget* buildSettingsSection();
    GtkWidget* buildReposSection();
    GtkWidget* buildRepoRow(const Repository& repository);

    // Settings (source_subpage_policies.cpp).
    void renderSettings();
    void showSettingsRow(const char* title, const std::string& subtitle);
    void renderPolicies(const DaemonSettings& settings);
    void renderAppImageSettings(const DaemonSettings& settings);
    void updatePolicy(SettingsChange change);
    void applyToken(AdwEntryRow* entry);
    void saveGitHubToken(std::string token);

    // Repositories.
    void reloadRepos();
    void promptAddRepository();
    void doAddRepository(const std::string& name, const std::string& url);
    void confirmRemoveRepository(const Repository& repository);
    void doRemoveRepository(const std::string& id);

    PageHost& host_;
    const std::shared_ptr<PreferencesState> state_;
    std::function<void()> gone_;
    const Backend backend_;
    const Scope scope_;
    GtkWidget* settingsSection_ = nullptr;
    GtkWidget* settingsBody_ = nullptr;
    GtkListBox* reposList_ = nullptr;
    GtkLabel* reposEmpty_ = nullptr;
    RequestTokens settingsLoads_;
    RequestTokens repoLoads_;
    // Set while the policy switches are filled from code.
    Updating updating_;
    Alive alive_;
};

}  // namespace store::ui
