#pragma once

// The add-ons of one application: rows with an install/remove button that
// follows the add-ons' operations live. The app page keeps one for its
// "Add-Ons" section; the "Add-Ons for …" dialog keeps its own. Main thread only.

#include <adwaita.h>

#include <map>
#include <string>
#include <vector>

#include "base/alive.hpp"
#include "core/domain.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

class PageHost;

class AddonList {
public:
    // Add-ons of parent, listed, installed and removed in scope.
    AddonList(PageHost& host, Package parent, Scope scope);
    AddonList(const AddonList&) = delete;
    AddonList& operator=(const AddonList&) = delete;

    const Package& parent() const { return parent_; }
    const Scope& scope() const { return scope_; }

    // Appends one row per add-on to list, in order.
    void fill(GtkListBox* list, const std::vector<AddonSummary>& addons);
    // Routes an operation event to the row of its add-on (by ID only).
    void onOperation(const OperationView& op, bool done);

    // The button of an add-on's row, for tests; null when there is none.
    GtkButton* button(const std::string& id) const;

private:
    struct AddonRow {
        AddonSummary summary;
        GtkWidget* row = nullptr;
        GtkButton* btn = nullptr;
    };

    GtkWidget* buildRow(const AddonSummary& addon);
    void applyState(AddonRow& row, bool installed, bool busy, const std::string& label);
    void toggle(const std::string& id);

    PageHost& host_;
    Package parent_;
    Scope scope_;
    std::map<std::string, AddonRow> rows_;
    Alive alive_;
};

// The "Add-Ons for …" dialog over the window: lists parent's add-ons in scope
// and follows their operations until it is closed.
void openAddonsDialog(PageHost& host, const Scope& scope, const Package& parent);

}  // namespace store::ui
