#pragma once

// Goes once the app page and preferences include the headers they use
// (builders, alerts, launcher); nothing else includes it.

#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

inline void clearListBox(GtkListBox* list) {
    removeChildren(list);
}

}  // namespace store::ui
