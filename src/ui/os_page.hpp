#pragma once

// The "system" view: the operating-system image.

#include <gtk/gtk.h>

#include "ui/page.hpp"

namespace store::ui {

class OSPage : public Page {
public:
    explicit OSPage(Window& window);

    GtkWidget* widget() const { return root_; }
    void refresh() {}
    void onCheck() {}
    void operationProgress(const OperationView&) {}
    void operationCompleted(const OperationView&) {}

private:
    GtkWidget* root_;
};

}  // namespace store::ui
