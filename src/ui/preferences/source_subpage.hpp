#pragma once

// The subpage of one backend in one scope: its "Settings" (the Nix, Homebrew
// and AppImage policies and the AppImage token) and its "Repositories".
// Owned by its AdwNavigationPage, so it goes when the page is popped and
// finalized; replies check its Alive, and repository lists carry the tag of
// the request this subpage made.

#include <adwaita.h>

#include <vector>

#include "ui/preferences/settings_writer.hpp"
#include "ui/preferences/preferences.hpp"

namespace store::ui {

class SourceSubpage {
public:
    // Builds the subpage, pushes it onto the dialog and starts its loads.
    static SourceSubpage* open(Preferences& owner, AdwPreferencesDialog* dialog, const Backend& backend,
                               const Scope& scope);
    SourceSubpage(const SourceSubpage&) = delete;
    SourceSubpage& operator=(const SourceSubpage&) = delete;

    Alive::Watch watch() const { return alive_.watch(); }
    void showRepositories(RequestTokens::Token tag, const Backend& backend, const std::vector<Repository>& list);

private:
    SourceSubpage(Preferences& owner, Backend backend, Scope scope);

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

    Preferences& owner_;
    PageHost& host_;
    const Backend backend_;
    const Scope scope_;
    GtkWidget* settingsSection_ = nullptr;
    GtkWidget* settingsBody_ = nullptr;
    GtkListBox* reposList_ = nullptr;
    GtkLabel* reposEmpty_ = nullptr;
    RequestTokens settingsLoads_;
    RequestTokens repoLoads_;
    bool settingsBlock_ = false;
    Alive alive_;
};

}  // namespace store::ui
