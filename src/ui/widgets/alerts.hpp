#pragma once

// Telling and asking: a question with one answer besides "Cancel", the
// uninstall question, and a failure shown as a toast. Main thread only; an
// answer may come after the asker is gone, so callers guard their callbacks
// with their Alive.

#include <adwaita.h>

#include <functional>
#include <string>

#include "base/error.hpp"

namespace store::ui {

class PageHost;

// A question whose answers are "Cancel" and one more.
struct Question {
    std::string heading;
    std::string body;
    // Shown under the body, for what the answer reads: entries, a choice.
    GtkWidget* extraChild = nullptr;
    // The answer's response ID ("uninstall") and its label (_("Uninstall")).
    const char* response;
    std::string answer;
    AdwResponseAppearance appearance = ADW_RESPONSE_DEFAULT;
    // Enter gives the answer rather than "Cancel": for a step the user asked for.
    bool answerIsDefault = false;
    // libadwaita measures a heading wider than the alert at the alert's width,
    // warns, and then shows it a size smaller anyway; a long heading is given
    // at that smaller size from the start, which looks the same and warns of nothing.
    bool longHeading = false;
};

// Presents the question over parent and returns its dialog; "Cancel" (and
// Escape) closes it, and onAnswer runs only on the answer:
// ask(parent, {.heading = _("Restart now?"), .response = "restart", .answer = _("Restart")}, restart).
AdwDialog* ask(GtkWidget* parent, const Question& question, std::function<void()> onAnswer);

// Asks before uninstalling name (and its add-ons); only "Uninstall" runs confirm:
// confirmUninstall(parent, "Paint", 2, uninstall).
void confirmUninstall(GtkWidget* parent, const std::string& name, int addonCount, std::function<void()> confirm);

// Toasts a failure as one translated sentence, the error's text in place of
// its "%s": toastFailure(host, _("Could not restart: %s"), error) shows
// "Could not restart: not authorised".
void toastFailure(PageHost& host, const char* format, const Error& error);

}  // namespace store::ui
