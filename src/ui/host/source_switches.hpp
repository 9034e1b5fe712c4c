#pragma once

// Which sources (a backend in one scope) are switched off: as the daemons
// last reported them, and as the preferences switched them since. The window
// keeps the one copy; the preferences show and change it, the install control
// offers no source that is off. Main thread only.

#include <map>
#include <utility>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

class SourceSwitches {
public:
    bool disabled(const Backend& backend, const Scope& scope) const;
    void set(const Backend& backend, const Scope& scope, bool disabled);
    // The daemons' report replaces what was known: a source it does not mark
    // as disabled is on.
    void report(const std::vector<BackendInfo>& backends);

private:
    std::map<std::pair<Backend, Scope>, bool> disabled_;
};

}  // namespace store::ui
