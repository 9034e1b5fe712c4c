#pragma once

// The read-modify-write of daemon settings documents. Blocking: it runs on
// the preferences' one write queue, which also keeps the cycles apart and in
// the order the changes were made, so no change overwrites another.

#include <functional>
#include <optional>
#include <vector>

#include "core/ports.hpp"

namespace store::ui {

// What became of one scope's document.
struct ScopeWrite {
    Scope scope{};
    // Empty when the document was written; also when its daemon is not
    // there at all or not running, since nothing could have been saved there.
    std::optional<Error> error{};
    bool unavailable = false;  // the daemon is not there or not running
};

using SettingsChange = std::function<void(DaemonSettings&)>;

// For each scope in order: read its document, apply change, write it back.
// A scope whose document cannot be read is not written.
std::vector<ScopeWrite> writeSettings(FrontendController& ctrl, const std::vector<Scope>& scopes,
                                      const SettingsChange& change);

// The errors among writes, for a toast each.
std::vector<Error> writeErrors(const std::vector<ScopeWrite>& writes);

}  // namespace store::ui
