#pragma once

// One opening of the preferences: the "General" page (update checks, the
// operating system, developer packages, source priority, storage) and the
// "Sources" page. Made by Preferences::present and owned by its
// AdwPreferencesDialog, so it goes when the dialog does; replies check its
// Alive. Main thread only.

#include <adwaita.h>

#include <vector>

#include "ui/preferences/preferences.hpp"
#include "ui/preferences/settings_writer.hpp"

namespace store::ui {

class SourceSubpage;

class PreferencesDialog {
public:
    // Builds and presents the dialog, which owns the object from then on.
    static PreferencesDialog* open(Preferences& owner);
    ~PreferencesDialog();
    PreferencesDialog(const PreferencesDialog&) = delete;
    PreferencesDialog& operator=(const PreferencesDialog&) = delete;

    void populateSources();
    void renderPriority();
    void showRepositories(RequestTokens::Token tag, const Backend& backend, const std::vector<Repository>& list);

    AdwPreferencesDialog* widget() const { return dialog_; }
    // The subpage shown now, for tests; null when none.
    SourceSubpage* subpage() const;

private:
    explicit PreferencesDialog(Preferences& owner);

    GtkWidget* buildGeneralPage();
    GtkWidget* buildUpdatesGroup();
    GtkWidget* buildOSGroup();
    GtkWidget* buildPackagesGroup();
    GtkWidget* buildStorageGroup();
    // A switch row whose changes write change to scopes.
    GtkWidget* settingRow(const char* title, const char* subtitle, std::vector<Scope> scopes,
                          void (*apply)(DaemonSettings&, bool));
    void loadGeneral();
    void applyUserSettings(const DaemonSettings& settings);
    void applyOSSettings(bool ok, const DaemonSettings& settings);
    void updateSettings(std::vector<Scope> scopes, SettingsChange change);

    GtkWidget* buildSourceRow(const Backend& backend, const Scope& scope);
    void setSourceEnabled(const Backend& backend, const Scope& scope, GtkSwitch* toggle, bool enabled);
    void openSource(const Backend& backend, const Scope& scope);

    void moveSource(std::size_t index, int delta);
    void savePriority(const std::vector<Backend>& order);

    Preferences& owner_;
    Alive::Watch ownerWatch_;
    PageHost& host_;
    AdwPreferencesDialog* dialog_ = nullptr;
    AdwPreferencesPage* srcPage_ = nullptr;
    std::vector<GtkWidget*> sourceGroups_;

    AdwSwitchRow* devPkgRow_ = nullptr;
    AdwComboRow* intervalRow_ = nullptr;
    AdwSwitchRow* notifyRow_ = nullptr;
    AdwSwitchRow* autoRow_ = nullptr;
    AdwPreferencesGroup* osGroup_ = nullptr;
    AdwSwitchRow* osCheckRow_ = nullptr;
    AdwSwitchRow* osAutoRow_ = nullptr;
    bool generalBlock_ = false;

    AdwPreferencesGroup* priorityGroup_ = nullptr;
    std::vector<GtkWidget*> priorityRows_;
    Priority priorityDoc_;
    bool priorityLocked_ = false;
    bool priorityLoaded_ = false;

    bool sourceBlock_ = false;
    SourceSubpage* subpage_ = nullptr;
    Alive::Watch subpageWatch_ = Alive().watch();
    Alive alive_;
};

}  // namespace store::ui
