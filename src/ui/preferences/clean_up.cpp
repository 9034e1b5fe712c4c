/*
 * Frees disk space after a confirmation that may also change how much rollback history is kept.
 * The stored length is read for the user scope first, then a question is built from it and from
 * the reported backends. Its answer queues one job that saves a changed length before it cleans,
 * and the job's CleanUp record comes back as toasts. A length travels as an optional: missing from
 * the read, it means unknown; missing from the answer, it means the stored one is left alone.
 */
#include "ui/preferences/clean_up.hpp"

#include <glib/gi18n.h>

#include <algorithm>

#include "ui/preferences/settings_writer.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"

namespace store::ui {
namespace {

// A new length goes to both documents, although only the user's was read to preselect a choice.
const std::vector<Scope> BothScopes{"user", "system"};

// What a clean-up with a new history length did before it cleaned.
struct CleanUp {
    // One entry for each scope tried; empty when no new length was chosen.
    std::vector<ScopeWrite> writes;
    std::vector<Scope> skipped;  // not cleaned: the new length was not saved there
};

// Writes the history length, then cleans where it was saved (or where there
// was no daemon to save it to, which Clean passes over anyway).
CleanUp writeThenClean(FrontendController& ctrl, std::optional<std::int64_t> days) {
    CleanUp done;
    auto ctx = Context::background();
    // Without a new length no settings document is touched, and the empty result leads to no
    // toast.
    if (!days) {
        ctrl.Clean(ctx, "");
        return done;
    }
    // Clean takes no length, so the new one has to be in the documents before it runs. This call
    // blocks until both scopes have been tried.
    done.writes = writeSettings(
        ctrl, BothScopes, [value = *days](DaemonSettings& settings) { settings.Backend.Nix.KeepHistoryDays = value; });
    std::vector<Scope> clean;
    // Sorted by error alone, so a daemon that is not running counts as clean. If "user" is written
    // and "system" fails, clean holds "user", skipped holds "system", and Clean runs once; if both
    // fail, it does not run.
    for (const auto& write : done.writes) (write.error ? done.skipped : clean).push_back(write.scope);
    if (done.skipped.empty()) {
        ctrl.Clean(ctx, "");
    } else {
        for (const auto& scope : clean) ctrl.Clean(ctx, scope);
    }
    return done;
}

void startCleanUp(PageHost& host, PreferencesState& state, std::optional<std::int64_t> days) {
    auto ctrl = host.controller();
    if (!ctrl) return;
    host.toast(_("Cleaning up..."));
    // The job may wait behind earlier preference writes. It holds its own reference to the
    // controller and does not touch state, and its reply depends on the host, so it still arrives
    // after the dialog has closed.
    state.writes().run(
        host.alive(), [ctrl, days] { return writeThenClean(*ctrl, days); },
        [&host](CleanUp done) {
            for (const auto& error : writeErrors(done.writes)) {
                toastFailure(host, _("Could not save setting: %s"), error);
            }
            for (const auto& scope : done.skipped) {
                // Translators: %s is whom the clean-up was for: "all users" or "this user".
                host.toast(printfText(_("Not cleaned for %s: the history length could not be saved"),
                                      scopeAudience(scope).c_str()));
            }
        });
}

// Whether a reported backend keeps history that a clean-up can remove.
bool historyKept(const PreferencesState& state) {
    // False while no backend has been reported, since any_of finds nothing in an empty list.
    return std::ranges::any_of(state.groups(), [](const BackendGroup& group) {
        return group.available && backendTraits(group.backend).rollbackHistory;
    });
}

void presentCleanUp(PageHost& host, std::shared_ptr<PreferencesState> state, std::optional<std::int64_t> stored) {
    // Shared with the answer's callback, which runs after this function has returned.
    auto choices = std::make_shared<std::vector<HistoryChoice>>(historyChoices(stored.value_or(0)));
    auto initial = stored ? historyIndex(*choices, *stored) : std::nullopt;
    AdwComboRow* row = nullptr;
    GtkWidget* group = historyKept(*state) ? adw_preferences_group_new() : nullptr;
    if (group != nullptr && !stored) {
        // Without the stored length no choice is offered: any would pass
        // for the current one, and cleaning could remove history meant to stay.
        GtkWidget* unread = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(unread), _("Remove rollback history"));
        adw_action_row_set_subtitle(ADW_ACTION_ROW(unread),
                                    _("The current setting could not be read; it stays as it is."));
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), unread);
    } else if (group != nullptr) {
        row = ADW_COMBO_ROW(adw_combo_row_new());
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Remove rollback history"));
        adw_action_row_set_subtitle(ADW_ACTION_ROW(row),
                                    _("Previous versions of your Nix profiles, kept for rolling back."));
        GtkStringList* model = gtk_string_list_new(nullptr);
        // Labels go in the order of choices, because the selected position is later used as an
        // index into that vector.
        for (const auto& choice : *choices) gtk_string_list_append(model, choice.label.c_str());
        adw_combo_row_set_model(row, G_LIST_MODEL(model));
        // The row holds its own reference to the model, so the one from creation is released.
        g_object_unref(model);
        adw_combo_row_set_selected(row, static_cast<guint>(initial.value_or(0)));
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(row));
    }
    ask(GTK_WIDGET(host.gtkWindow()),
        {.heading = _("Free up disk space?"),
         .body = _("This removes unused runtimes, orphaned files, old cached downloads, and previous package versions "
                   "across your sources."),
         .extraChild = group,
         .response = "clean",
         .answer = _("Clean Up"),
         .appearance = ADW_RESPONSE_SUGGESTED,
         .answerIsDefault = true},
        host.alive().guard([&host, state, row, choices, initial] {
            std::optional<std::int64_t> days;
            if (row != nullptr) {
                guint selected = adw_combo_row_get_selected(row);
                // The bounds check also rejects GTK_INVALID_LIST_POSITION. With the stored length
                // at index 2, leaving 2 selected keeps days empty, while picking 0 sets it to the
                // first choice's days.
                if (selected < choices->size() && selected != initial) days = (*choices)[selected].days;
            }
            startCleanUp(host, *state, days);
        }));
}

}  // namespace

void promptCleanUp(PageHost& host, std::shared_ptr<PreferencesState> state) {
    auto ctrl = host.controller();
    if (!ctrl) return;
    runInBackground(
        host.alive(), [ctrl] { return ctrl->GetDaemonSettings(Context::background(), "user"); },
        [&host, state = std::move(state)](Result<DaemonSettings> settings) {
            // A failed read still opens the question, with the unread row in place of the choices.
            presentCleanUp(host, state, settings ? std::optional(settings->Backend.Nix.KeepHistoryDays) : std::nullopt);
        });
}

}  // namespace store::ui
