#pragma once

// One opening of the preferences: the "General" page (update checks, the
// operating system, developer packages, source priority, storage) and the
// "Sources" page. Made by Preferences::present and owned by its
// AdwPreferencesDialog, so it goes when the dialog does; replies come back
// through its Alive. Main thread only.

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

class SourceSubpage;

class PreferencesDialog {
public:
    // Builds and presents the dialog, which owns the object from then on.
    static PreferencesDialog* open(PageHost& host, std::shared_ptr<PreferencesState> state);
    ~PreferencesDialog();
    PreferencesDialog(const PreferencesDialog&) = delete;
    PreferencesDialog& operator=(const PreferencesDialog&) = delete;

    void populateSources();
    void renderPriority();

    // gone runs once, when the dialog is closed or else when it goes.
    void onGone(std::function<void()> gone) { gone_ = std::move(gone); }

    AdwPreferencesDialog* widget() const { return dialog_; }
    // The subpage opened last while it lives, for tests; null when none.
    SourceSubpage* subpage() const { return subpage_; }

private:
    PreferencesDialog(PageHost& host, std::shared_ptr<PreferencesState> state);
    void gone();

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

    PageHost& host_;
    const std::shared_ptr<PreferencesState> state_;
    std::function<void()> gone_;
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

    AdwPreferencesGroup* priorityGroup_ = nullptr;
    std::vector<GtkWidget*> priorityRows_;
    Priority priorityDoc_;
    bool priorityLocked_ = false;
    bool priorityLoaded_ = false;

    SourceSubpage* subpage_ = nullptr;
    // Set while rows are filled from code: their handlers write nothing then.
    Updating updating_;
    Alive alive_;
};

}  // namespace store::ui
