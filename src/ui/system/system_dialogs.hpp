#pragma once

// The system page's questions: the channel picker and the confirmations of
// switching to the unstable channel, rolling back and restarting. Each is an
// alert dialog presented over parent; "cancel" is its close response. The
// callbacks run on the main thread while the dialog answers, so callers guard
// them with their Alive.

#include <adwaita.h>

#include <functional>
#include <string>

#include "storeapi/records.hpp"

namespace store::ui {

// Lists the release channels, the selected one marked; activating a row
// closes the dialog and hands its channel to choose.
void openChannelPicker(GtkWidget* parent, const OSChannel& selected, std::function<void(const OSChannel&)> choose);

// "Switch to Unstable?"; only "Switch" runs confirm.
void confirmUnstable(GtkWidget* parent, std::function<void()> confirm);

// "Roll back the operating system?", naming target ("version 42.1"); only "Roll Back" runs confirm.
void confirmRollback(GtkWidget* parent, const std::string& target, std::function<void()> confirm);

// "Restart now?"; only "Restart" runs confirm.
void confirmRestart(GtkWidget* parent, std::function<void()> confirm);

}  // namespace store::ui
