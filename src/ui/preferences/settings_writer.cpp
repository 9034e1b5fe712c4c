/*
 * Changes daemon settings by reading each scope's document, applying the change and writing it
 * back. Each scope gets one ScopeWrite, in the order given, and a failure in one does not stop the
 * next. writeErrors then picks out the real errors, leaving out absent daemons.
 */
#include "ui/preferences/settings_writer.hpp"

#include "core/errors.hpp"

namespace store::ui {

std::vector<ScopeWrite> writeSettings(FrontendController& ctrl, const std::vector<Scope>& scopes,
                                      const SettingsChange& change) {
    std::vector<ScopeWrite> writes;
    auto ctx = Context::background();
    for (const auto& scope : scopes) {
        // The reference holds for this turn only: the next emplace_back may move the vector's
        // storage.
        ScopeWrite& write = writes.emplace_back(ScopeWrite{.scope = scope});
        auto document = ctrl.GetDaemonSettings(ctx, scope);
        if (!document) {
            // A daemon that is missing or not running is no failure of this
            // change: the banner tells of it.
            write.unavailable = daemonAbsent(document.error());
            if (!write.unavailable) write.error = document.error();
            continue;
        }
        change(*document);
        if (auto saved = ctrl.SetDaemonSettings(ctx, scope, *document); !saved) write.error = saved.error();
    }
    return writes;
}

std::vector<Error> writeErrors(const std::vector<ScopeWrite>& writes) {
    std::vector<Error> errors;
    for (const auto& write : writes) {
        if (write.error) errors.push_back(*write.error);
    }
    return errors;
}

}  // namespace store::ui
