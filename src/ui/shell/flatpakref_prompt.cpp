#include "ui/shell/flatpakref_prompt.hpp"

#include <glib/gi18n.h>

#include <variant>

#include "base/signal.hpp"
#include "storeapi/flatpakref.hpp"
#include "ui/fetch/flatpakref_fetch.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"

namespace store::ui {

namespace {

// A fetched and parsed file, or the toast telling why there is none.
struct Fetched {
    // The file as fetched, handed on unchanged to InstallFlatpakref.
    std::string text;
    FlatpakRef ref;
};
using Opened = std::variant<Fetched, std::string>;

Opened fetchAndParse(const std::string& source) {
    auto text = fetchFlatpakref(source);
    if (!text) return printfText(_("Could not open flatpakref: %s"), text.error().text().c_str());
    auto ref = ParseFlatpakRef(*text);
    if (!ref) return ref.error().text();
    return Fetched{std::move(*text), std::move(*ref)};
}

void install(PageHost& host, const std::string& text, const std::string& title, const Scope& scope) {
    auto ctrl = host.controller();
    if (!ctrl) return;
    // Translators: %s is the app's name.
    host.toast(printfText(_("Installing %s..."), title.c_str()));
    runInBackground(
        host.alive(), [ctrl, text, scope] { return ctrl->InstallFlatpakref(Context::background(), text, scope); },
        [&host](Result<std::string> started) {
            if (!started) toastFailure(host, _("Install failed: %s"), started.error());
        });
}

void presentConfirmation(PageHost& host, const std::string& text, const FlatpakRef& ref, DaemonStatus status) {
    if (!status.Ready()) {
        host.toast(_("Store daemons unavailable - cannot install"));
        return;
    }
    // One line each; the lines are whole messages.
    // Translators: %s is an application ID ("org.example.Paint").
    std::string body = printfText(_("Application ID: %s"), ref.Name.c_str());
    if (!ref.SuggestRemoteName.empty()) {
        // Translators: %s is the name the repository will have on this system ("flathub").
        body += "\n" + printfText(_("Repository: %s"), ref.SuggestRemoteName.c_str());
    }
    if (std::string server = urlHost(ref.URL); !server.empty()) {
        // Translators: %s is the web server the app comes from ("dl.flathub.org").
        body += "\n" + printfText(C_("origin of an app", "Source: %s"), server.c_str());
    }

    // Translators: %s is the app's name.
    AdwDialog* dialog = adw_alert_dialog_new(printfText(_("Install %s?"), ref.Title.c_str()).c_str(), nullptr);
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_set_body(alert, body.c_str());
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    if (status.User) {
        adw_alert_dialog_add_response(alert, "user", _("Just for Me"));
        adw_alert_dialog_set_response_appearance(alert, "user", ADW_RESPONSE_SUGGESTED);
        adw_alert_dialog_set_default_response(alert, "user");
    }
    if (status.System) {
        adw_alert_dialog_add_response(alert, "system", _("System-wide"));
        adw_alert_dialog_set_response_appearance(alert, "system", ADW_RESPONSE_SUGGESTED);
        if (!status.User) adw_alert_dialog_set_default_response(alert, "system");
    }
    adw_alert_dialog_set_close_response(alert, "cancel");
    // The dialog may be answered after the host is gone.
    connectSignal(dialog, "response",
                  host.alive().guard([&host, text, title = ref.Title](AdwAlertDialog*, const char* response) {
                      std::string scope = response;
                      if (scope == "user" || scope == "system") install(host, text, title, scope);
                  }));
    adw_dialog_present(dialog, GTK_WIDGET(host.gtkWindow()));
}

void confirmFlatpakrefInstall(PageHost& host, const std::string& text, const FlatpakRef& ref) {
    auto ctrl = host.controller();
    if (!ctrl) return;
    // Status pings both daemons: a hung one holds its ping until it times out.
    runInBackground(
        host.alive(), [ctrl] { return ctrl->Status(); },
        [&host, text, ref](DaemonStatus status) { presentConfirmation(host, text, ref, status); });
}

}  // namespace

void openFlatpakref(PageHost& host, const std::string& source) {
    runInBackground(
        host.alive(), [source] { return fetchAndParse(source); },
        [&host](Opened opened) {
            if (auto* failure = std::get_if<std::string>(&opened)) return host.toast(*failure);
            // Cannot throw: the only other alternative, the failure text, has returned above.
            const auto& fetched = std::get<Fetched>(opened);
            confirmFlatpakrefInstall(host, fetched.text, fetched.ref);
        });
}

}  // namespace store::ui
