#pragma once

// The desktop's overview search (org.gnome.Shell.SearchProvider2): what is
// typed there is searched in both daemons through the core, and a chosen
// result opens its app page in the store's window.
//
// Threads: the bus calls arrive on the main thread; the searches run one at
// a time on a worker of their own, which answers each call when its search
// has ended. The provider's core is its own, made at the first search, so it
// answers also while the store has no window (started by the desktop only
// to search).

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/alive.hpp"
#include "base/work_queue.hpp"
#include "storeapi/records.hpp"

namespace store::app {

class SearchProvider {
public:
    // What a chosen result asks of the application; both run on the main thread.
    struct Opening {
        std::function<void(const SearchResult&)> openApp;
        std::function<void(const std::string& text)> search;
    };

    // Exports the provider on the session bus before the application owns its
    // name there, so that no call finds it missing; none without a session bus.
    static std::unique_ptr<SearchProvider> Export(GApplication* app, Opening opening);
    ~SearchProvider();
    SearchProvider(const SearchProvider&) = delete;
    SearchProvider& operator=(const SearchProvider&) = delete;

    static constexpr const char* ObjectPath = "/io/marrowdale/Store/SearchProvider";

private:
    class Searcher;

    SearchProvider(GApplication* app, GDBusConnection* bus, Opening opening);
    void onCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
    void answerWithSearch(const std::string& text, GDBusMethodInvocation* invocation);
    GVariant* resultMetas(GVariant* identifiers) const;
    void hold();

    GApplication* app_;
    GDBusConnection* bus_;
    guint registration_ = 0;
    Opening opening_;
    std::shared_ptr<Searcher> searcher_;
    // Every result handed out, by the identifier the desktop was given.
    std::map<std::string, SearchResult> results_;
    WorkQueue searches_{1};
    Alive alive_;
};

}  // namespace store::app
