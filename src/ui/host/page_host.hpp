#pragma once

// What a page, card or dialog needs from the window, and nothing more. The
// window implements it; a test gives a page a small fake instead. Every
// member is for the main thread.

#include <adwaita.h>

#include <memory>
#include <string>

#include "base/alive.hpp"
#include "core/ports.hpp"
#include "ui/host/op_hooks.hpp"
#include "ui/host/reply_router.hpp"
#include "ui/host/source_switches.hpp"

namespace store::ui {

class IconCache;

class PageHost {
public:
    virtual ~PageHost() = default;

    // Empty until the window gets its controller. Background work takes a
    // copy of the pointer, never the host.
    virtual std::shared_ptr<FrontendController> controller() const = 0;
    // Lives as long as the host: guards closures that come back to it, as in
    // runInBackground(host.alive(), work, [&host](...) { host.toast(...); }).
    virtual const Alive& alive() const = 0;

    // The window: parent of dialogs, the URI launcher and the clipboard.
    virtual GtkWindow* gtkWindow() const = 0;
    // The top-level navigation view where category and app pages are pushed.
    virtual AdwNavigationView* navigation() const = 0;
    virtual IconCache& icons() = 0;
    // Where a page registers the requests whose answers it takes.
    virtual ReplyRouter& replies() = 0;
    virtual void toast(const std::string& text) = 0;
    // Adapts a navigation page's header bar to the desktop.
    virtual void patchHeader(AdwHeaderBar* header) = 0;
    // Opens the explore view's page of a category (an app page's category pills).
    virtual void showCategory(const std::string& name) = 0;
    // Opens the one app page for result, from a card, a row or the command line.
    virtual void openApp(const SearchResult& result) = 0;
    // Every operation event reaches the hook while the handle lives.
    [[nodiscard]] virtual OpHookHandle registerOpHook(OpHook hook) = 0;

    // The header's refresh spinner: it spins while any begun refresh has not ended.
    virtual void beginRefreshSpin() = 0;
    virtual void endRefreshSpin() = 0;
    // Whether the system page found the operating-system image service.
    virtual bool osAvailable() const = 0;

    // Which sources are switched off.
    virtual SourceSwitches& sourceSwitches() = 0;
};

}  // namespace store::ui
