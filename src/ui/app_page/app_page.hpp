#pragma once

// An application's page: pushed on the window's navigation view when a card
// or a row is opened. It draws at once from the search result it is shown
// with, then asks for the full details and redraws when they arrive.
//
// Files: app_page.cpp the page, its header and Show/Apply; app_page_facts.cpp
// the statistics, links and category pills; app_page_text.cpp the description,
// "What's New" and the version history. The install control, the screenshots
// and the add-ons are sections of their own, each with its widgets.

#include <adwaita.h>

#include <optional>
#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "base/request_tokens.hpp"
#include "core/domain.hpp"
#include "ui/app_page/addons_section.hpp"
#include "ui/app_page/install_control.hpp"
#include "ui/app_page/screenshot_carousel.hpp"
#include "ui/host/page.hpp"

namespace store::ui {

class AppPage : public Page, public ReplyReceiver {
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
    void showDetails(RequestTokens::Token tag, const Package& package) override { Apply(tag, package); }
    void OperationProgress(const OperationView& op);
    void OperationCompleted(const OperationView& op);

    AdwNavigationPage* page() const { return page_.get(); }
    // The sections, for tests.
    InstallControl& installControl() { return installControl_; }
    ScreenshotCarousel& screenshots() { return screenshots_; }
    AddonsSection& addons() { return addons_; }

private:
    void build();
    // Wraps the page's content so the header row stacks on a narrow window.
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

    // Declared first, so released last: the sections go while their
    // widgets still stand.
    GObjectPtr<AdwNavigationPage> page_;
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
    InstallControl installControl_;
    GtkFlowBox* statsBox_ = nullptr;
    ScreenshotCarousel screenshots_;
    GtkBox* desc_ = nullptr;
    // The description, made on the first one to show and refilled after.
    GtkTextView* description_ = nullptr;
    GtkBox* releasesBox_ = nullptr;
    AddonsSection addons_;
    GtkBox* linksBox_ = nullptr;
    GtkFlowBox* categories_ = nullptr;
    std::optional<SearchResult> pending_;
    // The package the sections show, redrawn in part when pending_ changes.
    Package applied_;
    RequestTokens details_;
    guint relayoutSource_ = 0;
};

}  // namespace store::ui
