/*
 * Joins Page and View in one class whose widget is its status stack's. Starting and activating the
 * view both lead to refresh(), while pressing refresh leads to onCheck().
 */
#pragma once

// The "system" view: the operating-system image.

#include <gtk/gtk.h>

#include "ui/page.hpp"
#include "ui/status_stack.hpp"
#include "ui/view.hpp"

namespace store::ui {

class OSPage : public Page, public View {
public:
    explicit OSPage(PageHost& host);

    Tab tab() const override;
    GtkWidget* widget() const override { return content_.widget(); }
    void start() override { refresh(); }
    void activated() override { refresh(); }
    std::string refreshTooltip() const override;
    void refreshPressed() override { onCheck(); }

    void refresh() {}
    void onCheck() {}

private:
    StatusStack content_;
};

}  // namespace store::ui
