// Where each push of the core lands in the window.

#include "ui/shell/window_presenter.hpp"

#include <glib/gi18n.h>

#include <chrono>
#include <utility>

#include "base/freed_memory.hpp"
#include "base/main_loop.hpp"
#include "base/request_tokens.hpp"
#include "base/startup_marks.hpp"
#include "ui/rules/listing_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/shell/licence_prompt.hpp"
#include "ui/shell/window.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::ui {

namespace {

// Told by the operation's state: a failure may come without a text.
std::string completionToast(const OperationView& view) {
    if (view.State != StateFailed) return _("Operation completed");
    if (view.Error.empty()) return _("Operation failed");
    // Translators: %s is the error the daemon gave.
    return printfText(_("Operation failed: %s"), view.Error.c_str());
}

// What the scale benchmark waits for: a list shown and drawn.
void markWhenDrawn(Window& window, const char* mark) {
    if (marksWanted())
        whenDrawn(GTK_WIDGET(window.gtkWindow()), std::chrono::milliseconds(0), [mark] { markMoment(mark); });
}

}  // namespace

// Work is dropped if the window object is gone or its GTK window was closed, since the object can
// outlive the widget. The locked pointer keeps the window alive until fn returns.
void WindowPresenter::post(std::function<void(Window&)> fn) const {
    // Locked on the main thread only, so the window is released there too.
    postToMain([weak = window_, fn = std::move(fn)] {
        auto window = weak.lock();
        if (window && !window->closed()) fn(*window);
    });
}

// Returns a copy made under the lock, because the controller's threads may replace the text
// meanwhile.
std::string WindowPresenter::daemonText() const {
    std::lock_guard guard(daemonTextMu_);
    return daemonText_;
}

void WindowPresenter::ShowDaemonStatus(DaemonStatus status) {
    // A daemon that went away while the store ran is told even when the other
    // still answers: what it was doing has just failed.
    bool warn = !status.Ready() || status.Vanished;
    std::string text = warn ? _("Store daemons unavailable - install and update features are disabled") : "";
    {
        // The text is stored at once, so daemonText() is current before the posted work runs. The
        // lock covers just the assignment and is released before posting.
        std::lock_guard guard(daemonTextMu_);
        daemonText_ = text;
    }
    post([text](Window& w) { w.showDaemonBanner(text); });
}

void WindowPresenter::ShowSearchResults(std::vector<SearchResult> results) {
    // On the caller's thread, not the window's: a list of thousands is copied
    // into what its cards read. What the copy keeps lies together, not
    // scattered over the pages the decoding filled and freed; once a worker
    // has freed a long original, those pages go back.
    std::vector<ListedHit> listed;
    listed.reserve(results.size());
    for (const auto& result : results) listed.push_back(listedFrom(result));
    if (results.size() > LongListSize) freeInBackground(std::move(results));
    post([tag = ReplyTag::current(), listed = std::move(listed)](Window& w) mutable {
        // At most one page takes a tagged answer, so it may have the list itself.
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showResults(tag, std::move(listed)); });
    });
}

void WindowPresenter::ShowDetails(Package package) {
    post([tag = ReplyTag::current(), package = std::move(package)](Window& w) {
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showDetails(tag, package); });
    });
}

void WindowPresenter::ShowEntryDuplicates(std::vector<EntryDuplicate> duplicates) {
    post([tag = ReplyTag::current(), duplicates = std::move(duplicates)](Window& w) {
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showEntryDuplicates(tag, duplicates); });
    });
}

void WindowPresenter::UpdatesAvailable(Scope, std::uint32_t) {
    // The notification is the desktop's business; a list on screen asks again.
    post([](Window& w) { w.updatesAnnounced(); });
}

void WindowPresenter::ShowInstalled(std::vector<InstalledPackage> packages) {
    post([tag = ReplyTag::current(), packages = std::move(packages)](Window& w) mutable {
        // At most one page takes a tagged answer, so it may have the list
        // itself; every listener takes an untagged one.
        w.replies().route(tag, [&](ReplyReceiver& page) {
            page.showInstalled(tag, tag == RequestTokens::None ? packages : std::move(packages));
        });
    });
}

void WindowPresenter::ShowUpdates(std::vector<UpdateInfo> updates) {
    post([tag = ReplyTag::current(), updates = std::move(updates)](Window& w) {
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showUpdates(tag, updates); });
        markWhenDrawn(w, "updates-drawn");
    });
}

void WindowPresenter::ShowRepositories(Backend backend, std::vector<Repository> repositories) {
    // The backend travels with the list, so the receiver knows whose repositories these are even
    // when the list is empty.
    post([tag = ReplyTag::current(), backend = std::move(backend), repositories = std::move(repositories)](Window& w) {
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showRepositories(tag, backend, repositories); });
    });
}

void WindowPresenter::ShowBackends(std::vector<BackendInfo> backends) {
    post([tag = ReplyTag::current(), backends = std::move(backends)](Window& w) {
        w.replies().route(tag, [&](ReplyReceiver& page) { page.showBackends(tag, backends); });
    });
}

void WindowPresenter::OperationProgress(OperationView view) {
    // Operation events carry no reply tag: operationEvent() tells the app page, the tabs and the
    // hooks alike.
    post([view = std::move(view)](Window& w) { w.operationEvent(view, false); });
}

void WindowPresenter::OperationCompleted(OperationView view) {
    post([view = std::move(view)](Window& w) {
        w.operationEvent(view, true);
        // A failure stays without a toast while the licence question for the same operation is
        // open. The pages and hooks have been told by then in either case, and other outcomes do
        // get a toast.
        if (view.State != StateFailed || !licenceQuestionOpen(view.ID)) w.toast(completionToast(view));
    });
}

void WindowPresenter::LicenseRequired(OperationView view, std::vector<std::string> packages) {
    post([view = std::move(view), packages = std::move(packages)](Window& w) { showLicensePrompt(w, view, packages); });
}

void WindowPresenter::ShowError(std::string message) {
    // Shown like an ordinary message; toast() turns markup off, so characters such as < and &
    // appear as written.
    post([message = std::move(message)](Window& w) { w.toast(message); });
}

void WindowPresenter::ShowMessage(std::string message) {
    post([message = std::move(message)](Window& w) { w.toast(message); });
}

}  // namespace store::ui
