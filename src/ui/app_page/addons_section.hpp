#pragma once

// The app page's "Add-Ons" section: the add-ons of the shown app, listed in
// the scope the app is installed in, so the add-ons of a system-wide app show
// as they are; for an app installed nowhere, in its backend's default scope.
// Hidden while there are none. Main thread only.

#include <adwaita.h>

#include <memory>
#include <string>

#include "base/alive.hpp"
#include "base/request_tokens.hpp"
#include "core/domain.hpp"

namespace store::ui {

class AddonList;
class PageHost;

class AddonsSection {
public:
    explicit AddonsSection(PageHost& host);
    ~AddonsSection();
    AddonsSection(const AddonsSection&) = delete;
    AddonsSection& operator=(const AddonsSection&) = delete;

    // The section the page places in its body.
    GtkWidget* widget() const { return GTK_WIDGET(box_); }
    // The add-on rows shown, if any; for tests.
    AddonList* list() const { return list_.get(); }

    // Lists package's add-ons in scope, unless they are listed there already.
    void show(const Package& package, const Scope& scope);
    // Lists them again: an install or removal of the app changes which are there.
    void reload(const Package& package, const Scope& scope);
    // Routes an operation event to the row of its add-on.
    void follow(const OperationView& op, bool done);

private:
    void reset();

    PageHost& host_;
    GtkBox* box_ = nullptr;
    std::unique_ptr<AddonList> list_;
    // What the list shows: backend, app ID and scope.
    std::string key_;
    RequestTokens listing_;
    Alive alive_;
};

}  // namespace store::ui
