#pragma once

// What the preferences' dialog and subpages share with the window's part:
// the backends the daemons reported and the one write queue through which
// every settings, source, priority, token and clean-up write goes, one at a
// time, in the order the person made the changes. Each of them holds it by
// std::shared_ptr, so whichever goes first, the others keep what they read.
// Main thread only; work on the queue holds copies, never this.

#include <map>
#include <utility>
#include <vector>

#include "base/work_queue.hpp"
#include "ui/rules/preferences_rules.hpp"

namespace store::ui {

class PreferencesState {
public:
    WorkQueue& writes() { return writes_; }

    // Every backend list the daemons report, whoever asked for it.
    void setBackends(const std::vector<BackendInfo>& backends);
    const std::vector<BackendGroup>& groups() const { return groups_; }
    // The info last reported for a backend in a scope, or an empty one.
    BackendInfo info(const Backend& backend, const Scope& scope) const;

private:
    WorkQueue writes_{1};
    std::vector<BackendGroup> groups_;
    std::map<std::pair<Backend, Scope>, BackendInfo> infos_;
};

}  // namespace store::ui
