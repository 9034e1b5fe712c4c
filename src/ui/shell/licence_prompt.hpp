#pragma once

// Asking the user to accept a package's vendor licence when a daemon refused
// an operation for it, then repeating the operation.

#include <string>
#include <vector>

#include "ui/host/page_host.hpp"

namespace store::ui {

// An empty list shows nothing. Accepting records the acceptance and retries
// in the background; failures come back as toasts while the host lives.
// Declining leaves the operation refused and says nothing more.
void showLicensePrompt(PageHost& host, const OperationView& view, const std::vector<std::string>& packages);

// Whether the licence question of that operation is on screen. Its refusal
// arrives while it is, and is the question itself: not to be told as a
// failure besides. Main thread only.
bool licenceQuestionOpen(const std::string& operationID);

}  // namespace store::ui
