#pragma once

// The app page's install control: "Install" (plain or with a menu of sources
// and scopes) and its progress, or "Open" and the uninstall button of an
// installed app. It keeps the buttons it shows, so the busy state follows an
// operation whatever else its box holds. Main thread only.

#include <adwaita.h>

#include <optional>
#include <string>
#include <vector>

#include "base/alive.hpp"
#include "core/domain.hpp"
#include "ui/rules/install_rules.hpp"

namespace store::ui {

class PageHost;

class InstallControl {
public:
    explicit InstallControl(PageHost& host);
    InstallControl(const InstallControl&) = delete;
    InstallControl& operator=(const InstallControl&) = delete;

    // The box the page places in its header.
    GtkWidget* widget() const { return GTK_WIDGET(box_); }

    // Offers what fits result: its install choices, or Open and uninstall.
    void show(const SearchResult& result);
    // An operation's progress: the install button counts it when it is on
    // the shown app.
    void follow(const OperationView& op);

private:
    void rebuild();
    void showInstalled();
    void showChoices(const std::vector<InstallChoice>& choices);
    void startInstall(const InstallChoice& choice);
    void confirmAndUninstall();
    // A start that failed has no events to end it (the controller shows
    // why): the choices come back.
    void rebuildUnlessStarted(const Result<std::string>& started);

    PageHost& host_;
    GtkBox* box_ = nullptr;
    // "Install" or its split button; null in the installed state.
    GtkWidget* installButton_ = nullptr;
    // The trash button of the installed state; null otherwise.
    GtkWidget* uninstallButton_ = nullptr;
    std::optional<SearchResult> result_;
    Alive alive_;
};

}  // namespace store::ui
