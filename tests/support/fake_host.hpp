#pragma once

// A PageHost for testing one page, card or dialog without the window: a
// plain libadwaita window with a navigation view, a real icon cache, real
// operation hooks, and a record of everything else the page asks for.
//
//   FakeHost host;
//   host.ctrl = mockController;
//   ExplorePage page(host);
//   host.notify({.ID = "op", .State = "completed"}, true);
//   EXPECT_EQ(host.toasts, ...);

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/app_page/app_page.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/host/page_host.hpp"

namespace store::testing {

class FakeHost : public ui::PageHost {
public:
    FakeHost();
    ~FakeHost() override;

    std::shared_ptr<FrontendController> ctrl;
    std::vector<std::string> toasts;
    int patchedHeaders = 0;
    std::vector<std::string> shownCategories;
    // Made by the first openApp, as the window makes its one app page.
    std::unique_ptr<ui::AppPage> appPage;
    int refreshSpins = 0;  // begun and not yet ended
    bool osFound = false;
    ui::SourceSwitches switches;

    // An operation event, as the window fans it out to the hooks.
    void notify(const OperationView& view, bool done) { hooks_.notify(view, done); }

    std::shared_ptr<FrontendController> controller() const override { return ctrl; }
    const Alive& alive() const override { return alive_; }
    GtkWindow* gtkWindow() const override { return GTK_WINDOW(window_); }
    AdwNavigationView* navigation() const override { return navigation_; }
    ui::IconCache& icons() override { return icons_; }
    ui::ReplyRouter& replies() override { return replies_; }
    void toast(const std::string& text) override { toasts.push_back(text); }
    void patchHeader(AdwHeaderBar*) override { ++patchedHeaders; }
    void showCategory(const std::string& name) override { shownCategories.push_back(name); }
    void openApp(const SearchResult& result) override;
    ui::OpHookHandle registerOpHook(ui::OpHook hook) override { return hooks_.add(std::move(hook)); }
    void beginRefreshSpin() override { ++refreshSpins; }
    void endRefreshSpin() override { --refreshSpins; }
    bool osAvailable() const override { return osFound; }
    ui::SourceSwitches& sourceSwitches() override { return switches; }

private:
    AdwWindow* window_;
    AdwNavigationView* navigation_;
    ui::IconCache icons_;
    ui::ReplyRouter replies_;
    ui::OpHooks hooks_;
    Alive alive_;
};

}  // namespace store::testing
