#pragma once

// Which operations this store started are still running, and what that asks
// of the desktop session: to keep the program running until they end, and to
// hold off suspend and logout meanwhile, with a reason a person understands.
// Without GTK; main thread only.

#include <map>
#include <string>

#include "core/domain.hpp"

namespace store::app {

class RunningWork {
public:
    // A start of an ID already running replaces it.
    void started(const OperationView& view);
    // Whether the operation was running; an unknown ID changes nothing.
    bool ended(const std::string& id);
    bool busy() const { return !running_.empty(); }

    // Why suspend and logout wait, empty when nothing runs. The weightiest
    // kind running speaks: an image operation, then updates, installs,
    // removals. An install beside an image upgrade gives "Updating the
    // operating system".
    std::string inhibitReason() const;

private:
    std::map<std::string, OperationType> running_;
};

}  // namespace store::app
