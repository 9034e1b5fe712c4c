#pragma once

// An application's page: pushed on the window's navigation view when a card
// or a row is opened. It draws at once from the search result it is shown
// with, then asks for the full details and redraws when they arrive.
//
// Files: app_page.cpp the page, its header and Show/Apply; app_page_facts.cpp
// the statistics, links and category pills; app_page_text.cpp the description,
// "What's New" and the version history. The screenshots, the install control
// and the add-ons fill boxes the page keeps for them (shotsBox, installBox,
// addonsBox), hidden while empty.

#include <adwaita.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/request_tokens.hpp"
#include "core/domain.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/host/page.hpp"

namespace store::ui {

class AddonList;

class AppPage : public Page {
public:
    explicit AppPage(PageHost& host);
    ~AppPage() override;

    // Where the page is pushed; without one it is never pushed.
    void attach(AdwNavigationView* nav) { navView_ = nav; }
    // Opens the page for result. The version of its installed source is the
    // release marked "Installed" (the library's rows give the version they list).
    void Show(const SearchResult& result);
    // A details reply; the page keeps only the one it asked for last.
    void Apply(RequestTokens::Token tag, const Package& package);
    void OperationProgress(const OperationView& op);
    void OperationCompleted(const OperationView& op);

    AdwNavigationPage* page() const { return page_; }
    // The boxes other sections fill.
    GtkBox* shotsBox() const { return shotsBox_; }
    GtkBox* installBox() const { return installBox_; }
    GtkBox* addonsBox() const { return addonsBox_; }
    // The result the page shows, if any.
    const std::optional<SearchResult>& pending() const { return pending_; }
    // The screenshot carousel and its navigation, for tests.
    AdwCarousel* shots() const { return shots_; }
    GtkWidget* shotsPrev() const { return shotsPrev_; }
    GtkWidget* shotsNext() const { return shotsNext_; }
    void openScreenshotViewer(int index);
    // The add-on rows shown, if any.
    AddonList* addons() const { return addons_.get(); }

private:
    void build();
    // Wraps the page so the header row stacks on a narrow window.
    GtkWidget* narrowHeader(GtkWidget* child);
    GtkWidget* buildHeader();
    GtkWidget* buildBody();
    void applyPackage(const Package& package);
    void applyDeveloper(const Package& package);
    void applySupport(const Package& package);
    void relayout();
    bool matchesPending(const std::string& id) const;

    // app_page_facts.cpp
    void applyStats(const Package& package);
    void applyCategories(const Package& package);
    void applyLinks(const Package& package);
    GtkWidget* linkCard(const std::string& title, const std::string& url, const std::string& icon);

    // app_page_text.cpp
    void renderDescription(const Package& package);
    void applyReleases(const Package& package);
    void showVersionHistory(const std::string& heading, const std::vector<Release>& releases);
    std::string shownInstalledVersion() const;

    // app_page_screenshots.cpp
    void buildScreenshots();
    void applyScreenshots(const Package& package);
    void scrollShots(int step);
    void updateShotNav();

    // app_page_install.cpp
    void rebuildInstallControl(const SearchResult& result);
    void startInstall(GtkWidget* button, const InstallChoice& choice);
    void confirmAndUninstall(const SearchResult& result);

    // app_page_addons.cpp
    void applyAddons(const Package& package);
    void resetAddons();

    AdwNavigationPage* page_ = nullptr;
    AdwNavigationView* navView_ = nullptr;
    GtkWidget* content_ = nullptr;
    bool pageShown_ = false;
    GtkImage* icon_ = nullptr;
    GtkLabel* heading_ = nullptr;
    GtkLabel* summary_ = nullptr;
    GtkBox* devRow_ = nullptr;
    GtkLabel* developer_ = nullptr;
    GtkWidget* verifiedBtn_ = nullptr;
    GtkLabel* verifiedBody_ = nullptr;
    GtkLabel* meta_ = nullptr;
    GtkLabel* nixAttr_ = nullptr;
    GtkBox* supportRow_ = nullptr;
    GtkWidget* supportBtn_ = nullptr;
    GtkBox* headerRow_ = nullptr;
    GtkBox* installBox_ = nullptr;
    GtkFlowBox* statsBox_ = nullptr;
    GtkBox* shotsBox_ = nullptr;
    GtkBox* desc_ = nullptr;
    // The description, made on the first one to show and refilled after.
    GtkTextView* description_ = nullptr;
    GtkBox* releasesBox_ = nullptr;
    GtkBox* addonsBox_ = nullptr;
    GtkBox* linksBox_ = nullptr;
    GtkFlowBox* categories_ = nullptr;
    AdwCarousel* shots_ = nullptr;
    GtkWidget* shotsPrev_ = nullptr;
    GtkWidget* shotsNext_ = nullptr;
    gulong shotsPosition_ = 0;
    std::vector<Screenshot> screenshots_;
    std::unique_ptr<AddonList> addons_;
    std::string addonsKey_;
    RequestTokens addonsList_;
    std::optional<SearchResult> pending_;
    // The package the sections show, redrawn in part when pending_ changes.
    Package applied_;
    RequestTokens details_;
    guint relayoutSource_ = 0;
};

}  // namespace store::ui
