// The "Settings" section of a backend subpage: the Nix and Homebrew policies
// and the AppImage token.

#include <glib/gi18n.h>

#include <cstring>
#include <memory>
#include <span>

#include "base/signal.hpp"
#include "ui/preferences/source_subpage.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {
namespace {

// Titles and subtitles are stored untranslated, marked with N_, and go through _() when a row is
// built. The accessors are plain function pointers, so a signal handler can copy one without
// owning anything. Both must name the same field, or a switch would show one policy and change
// another.
struct PolicyRow {
    const char* title;
    const char* subtitle;
    bool (*get)(const DaemonSettings&);
    void (*set)(DaemonSettings&, bool);
};

const PolicyRow NixRows[] = {
    {N_("Allow unfree packages"), N_("Packages with non-free licenses (e.g. proprietary tools, fonts)."),
     [](const DaemonSettings& s) { return s.Backend.Nix.AllowUnfree; },
     [](DaemonSettings& s, bool on) { s.Backend.Nix.AllowUnfree = on; }},
    {N_("Allow broken packages"), N_("Packages flagged as broken by maintainers."),
     [](const DaemonSettings& s) { return s.Backend.Nix.AllowBroken; },
     [](DaemonSettings& s, bool on) { s.Backend.Nix.AllowBroken = on; }},
    {N_("Allow insecure packages"), N_("Packages with known vulnerabilities. Use with care."),
     [](const DaemonSettings& s) { return s.Backend.Nix.AllowInsecure; },
     [](DaemonSettings& s, bool on) { s.Backend.Nix.AllowInsecure = on; }},
};

// These policies are worded as things to turn off and stored as they stand: switching "Disable
// analytics" on writes NoAnalytics = true, with no inversion in between.
const PolicyRow BrewRows[] = {
    {N_("Disable auto-update"), N_("Skip the implicit git fetch brew runs before most commands."),
     [](const DaemonSettings& s) { return s.Backend.Brew.NoAutoUpdate; },
     [](DaemonSettings& s, bool on) { s.Backend.Brew.NoAutoUpdate = on; }},
    {N_("Disable analytics"), N_("Stop brew from sending anonymized usage stats to Homebrew."),
     [](const DaemonSettings& s) { return s.Backend.Brew.NoAnalytics; },
     [](DaemonSettings& s, bool on) { s.Backend.Brew.NoAnalytics = on; }},
    {N_("Disable post-install cleanup"), N_("Keep older versions on disk after upgrades for manual rollback."),
     [](const DaemonSettings& s) { return s.Backend.Brew.NoInstallCleanup; },
     [](DaemonSettings& s, bool on) { s.Backend.Brew.NoInstallCleanup = on; }},
};

// The token travels in this and nowhere else; its bytes are overwritten
// when the last holder lets go, whatever its length.
class SecretText {
public:
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    // A plain memset just before the memory is released may be optimised away; explicit_bzero is
    // not. Running to capacity() also reaches bytes beyond the current size.
    ~SecretText() { explicit_bzero(text_.data(), text_.capacity()); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace

// Shows a loading row while the daemon is asked in the background; the reply replaces it with the
// policies, the token form or an error. It is also the way back to the stored state:
// updatePolicy() calls it after a failed write, saveGitHubToken() after a successful one.
void SourceSubpage::renderSettings() {
    removeChildren(GTK_LIST_BOX(settingsBody_));
    if (backendTraits(backend_).settings == BackendSettings::None) {
        gtk_widget_set_visible(settingsSection_, FALSE);
        return;
    }
    gtk_widget_set_visible(settingsSection_, TRUE);
    showSettingsRow(_("Loading settings..."), "");
    auto ctrl = host_.controller();
    if (!ctrl) return;
    auto token = settingsLoads_.next();
    runInBackground(
        alive_, [ctrl, scope = scope_] { return ctrl->GetDaemonSettings(Context::background(), scope); },
        [this, token](Result<DaemonSettings> settings) {
            // Loads can overlap, for example when a save triggers a redraw while the first read is
            // still out. A reply whose token is no longer current is dropped, so an older answer
            // can't replace a newer one.
            if (!settingsLoads_.isCurrent(token)) return;
            if (!settings) {
                removeChildren(GTK_LIST_BOX(settingsBody_));
                showSettingsRow(_("Settings unavailable"), settings.error().text());
            } else if (backendTraits(backend_).settings == BackendSettings::GitHubToken) {
                renderAppImageSettings(*settings);
            } else {
                renderPolicies(*settings);
            }
        });
}

void SourceSubpage::showSettingsRow(const char* title, const std::string& subtitle) {
    GtkWidget* row = adw_action_row_new();
    // The subtitle may be raw error text, where a & or < would otherwise be parsed as Pango
    // markup.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    if (!subtitle.empty()) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), subtitle.c_str());
    gtk_list_box_append(GTK_LIST_BOX(settingsBody_), row);
}

void SourceSubpage::renderPolicies(const DaemonSettings& settings) {
    // Held until the function returns. The switch handlers below do nothing meanwhile, so filling
    // the list is not taken for a change and written back.
    auto quiet = updating_.hold();
    removeChildren(GTK_LIST_BOX(settingsBody_));
    bool nix = backendTraits(backend_).settings == BackendSettings::NixPolicies;
    // Both tables have three entries, so both spans have the same fixed-extent type and the
    // conditional compiles; a fourth row in only one of them would need dynamic-extent spans.
    // renderSettings() has already handled the other kinds, so anything but Nix here means
    // Homebrew.
    for (const auto& policy : nix ? std::span(NixRows) : std::span(BrewRows)) {
        GtkWidget* row = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _(policy.title));
        adw_action_row_set_subtitle(ADW_ACTION_ROW(row), _(policy.subtitle));
        GtkWidget* toggle = gtk_switch_new();
        gtk_switch_set_active(GTK_SWITCH(toggle), policy.get(settings));
        gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
        // The visible title belongs to the row, so the switch gets its own label for screen
        // readers; -1 ends the property list.
        gtk_accessible_update_property(GTK_ACCESSIBLE(toggle), GTK_ACCESSIBLE_PROPERTY_LABEL, _(policy.title), -1);
        adw_action_row_add_suffix(ADW_ACTION_ROW(row), toggle);
        adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), toggle);
        connectSignal(toggle, "notify::active", [this, set = policy.set](GObject* object, GParamSpec*) {
            if (updating_) return;
            // Read now and captured as a plain bool, because the change is applied later on the
            // write queue, away from the widget.
            bool on = gtk_switch_get_active(GTK_SWITCH(object));
            updatePolicy([set, on](DaemonSettings& s) { set(s, on); });
        });
        gtk_list_box_append(GTK_LIST_BOX(settingsBody_), row);
    }
}

// Success redraws nothing, since the switch already shows the new value. Failure shows a toast and
// reloads the daemon's settings, which puts the switch back.
void SourceSubpage::updatePolicy(SettingsChange change) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // A read-modify-write of the one field on the write queue: changes made
    // meanwhile elsewhere (another setting, a licence accepted) stay.
    PageHost& host = host_;
    // Tied to the host's Alive, not the subpage's, so a failure is still reported after the
    // subpage is popped. The reply therefore captures host instead of this, and the redraw, which
    // needs the subpage, goes through alive_.guard().
    state_->writes().run(
        host_.alive(),
        [ctrl, scope = scope_, change = std::move(change)] { return writeSettings(*ctrl, {scope}, change); },
        [&host, redraw = alive_.guard([this] { renderSettings(); })](std::vector<ScopeWrite> writes) mutable {
            const ScopeWrite& write = writes.front();
            if (!write.error && !write.unavailable) return;
            std::string text = write.error ? write.error->text() : std::string(_("daemon unavailable"));
            host.toast(printfText(_("Could not save settings: %s"), text.c_str()));
            redraw();
        });
}

void SourceSubpage::renderAppImageSettings(const DaemonSettings& settings) {
    removeChildren(GTK_LIST_BOX(settingsBody_));
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("GitHub token"));
    adw_action_row_set_subtitle(
        ADW_ACTION_ROW(row), _("Optional. Installs and update checks read each project's releases from GitHub, "
                               "which allows 60 anonymous requests an hour. A token with no permissions lifts that."));
    gtk_list_box_append(GTK_LIST_BOX(settingsBody_), row);
    if (settings.Backend.AppImage.HasGitHubToken) {
        GtkWidget* remove = gtk_button_new_with_label(_("Remove"));
        gtk_widget_set_valign(remove, GTK_ALIGN_CENTER);
        connectSignal(remove, "clicked", [this](GtkButton*) { saveGitHubToken(""); });
        adw_action_row_add_suffix(ADW_ACTION_ROW(row), remove);
        return;
    }
    GtkWidget* entry = adw_password_entry_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(entry), _("Token"));
    adw_entry_row_set_show_apply_button(ADW_ENTRY_ROW(entry), TRUE);
    connectSignal(entry, "apply", [this](AdwEntryRow* self) { applyToken(self); });
    gtk_list_box_append(GTK_LIST_BOX(settingsBody_), entry);
}

void SourceSubpage::applyToken(AdwEntryRow* entry) {
    std::string token = trimmed(gtk_editable_get_text(GTK_EDITABLE(entry)));
    // The entry forgets it at once; the row is redrawn from the daemon anyway.
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
    saveGitHubToken(std::move(token));
    // Moving a short string copies its characters and can leave them in the source's inline
    // buffer, so the moved-from string is overwritten too.
    explicit_bzero(token.data(), token.capacity());
}

void SourceSubpage::saveGitHubToken(std::string token) {
    auto secret = std::make_shared<SecretText>(std::move(token));
    explicit_bzero(token.data(), token.capacity());
    auto ctrl = host_.controller();
    if (!ctrl) return;
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, scope = scope_, secret = std::move(secret)]() mutable {
            auto saved = ctrl->SetAppImageGitHubToken(Context::background(), scope, secret->text());
            // Drops the job's hold right after the call instead of whenever the queue destroys the
            // job; the lambda is mutable for this.
            secret.reset();
            return saved;
        },
        [&host, redraw = alive_.guard([this] { renderSettings(); })](Status saved) mutable {
            if (!saved) {
                toastFailure(host, _("Could not save GitHub token: %s"), saved.error());
                return;
            }
            // A successful save changes which form applies, the entry or the Remove button, so
            // unlike a policy write it reloads.
            redraw();
        });
}

}  // namespace store::ui
