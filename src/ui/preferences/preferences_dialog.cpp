// The dialog itself, its General page and the priority group. The Sources
// page's list is in preferences_dialog_sources.cpp.

#include "ui/preferences/preferences_dialog.hpp"

#include <glib/gi18n.h>

#include <utility>

#include "base/signal.hpp"
#include "ui/preferences/clean_up.hpp"
#include "ui/preferences/source_subpage.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/widget_owned.hpp"

namespace store::ui {
namespace {

constexpr int ContentWidth = 640;
constexpr int ContentHeight = 560;

// The scopes a setting is saved to. Each row below names one of these lists, and updateSettings
// writes to every scope in it.
const std::vector<Scope> UserOnly{"user"};
const std::vector<Scope> SystemOnly{"system"};
const std::vector<Scope> BothScopes{"user", "system"};

// Changing the value emits notify::active just as a click does, so callers hold updating_ to keep
// loaded values from being written back.
void setSwitch(AdwSwitchRow* row, bool active) {
    adw_switch_row_set_active(row, active);
}

}  // namespace

// The widget owns the object from here on. The returned pointer is only borrowed and dangles once
// the widget is finalized, so a caller that keeps it must clear it through onGone().
PreferencesDialog* PreferencesDialog::open(PageHost& host, std::shared_ptr<PreferencesState> state) {
    auto* self = new PreferencesDialog(host, std::move(state));
    ownByWidget(GTK_WIDGET(self->dialog_), std::unique_ptr<PreferencesDialog>(self));
    adw_dialog_present(ADW_DIALOG(self->dialog_), GTK_WIDGET(host.gtkWindow()));
    return self;
}

// Builds the General page with empty controls, then the Sources page, and starts two background
// loads. The rows must exist before loadGeneral() since its reply writes into them.
PreferencesDialog::PreferencesDialog(PageHost& host, std::shared_ptr<PreferencesState> state)
    : host_(host), state_(std::move(state)) {
    dialog_ = ADW_PREFERENCES_DIALOG(adw_preferences_dialog_new());
    adw_dialog_set_title(ADW_DIALOG(dialog_), _("Preferences"));
    adw_dialog_set_content_width(ADW_DIALOG(dialog_), ContentWidth);
    adw_dialog_set_content_height(ADW_DIALOG(dialog_), ContentHeight);
    connectSignal(dialog_, "closed", [this](AdwDialog*) { gone(); });

    adw_preferences_dialog_add(dialog_, ADW_PREFERENCES_PAGE(buildGeneralPage()));

    srcPage_ = ADW_PREFERENCES_PAGE(adw_preferences_page_new());
    adw_preferences_page_set_title(srcPage_, _("Sources"));
    adw_preferences_page_set_icon_name(srcPage_, "drive-multidisk-symbolic");
    adw_preferences_page_set_description(
        srcPage_, _("Package backends on this system. Open one to manage its settings and repositories."));
    adw_preferences_dialog_add(dialog_, srcPage_);
    // Backends remembered from an earlier list fill the page at once, without waiting for the
    // request below.
    if (!state_->groups().empty()) populateSources();

    // The returned list is not used here: it reaches the dialog through Preferences::showBackends,
    // which refreshes both the sources and the priority rows.
    runInBackground(
        alive_, [ctrl = host_.controller()] { ctrl->ListBackends(Context::background()); }, [] {});
    loadGeneral();
}

PreferencesDialog::~PreferencesDialog() {
    // The widget may be finalized without having been closed, with the window.
    gone();
}

void PreferencesDialog::gone() {
    // The callback is taken out before it is called, so a dialog that is closed and later
    // destroyed reports only once.
    if (auto told = std::exchange(gone_, nullptr)) told();
}

// ---- General page ----

GtkWidget* PreferencesDialog::buildGeneralPage() {
    // Held for the whole build, so that a signal sent while rows are being set up does not start a
    // settings write.
    auto quiet = updating_.hold();
    GtkWidget* page = adw_preferences_page_new();
    adw_preferences_page_set_title(ADW_PREFERENCES_PAGE(page), _("General"));
    adw_preferences_page_set_icon_name(ADW_PREFERENCES_PAGE(page), "preferences-system-symbolic");
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(buildUpdatesGroup()));
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(buildOSGroup()));
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(buildPackagesGroup()));

    priorityGroup_ = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    adw_preferences_group_set_title(priorityGroup_, _("Source Priority"));
    // Stays hidden until renderPriority() has both a loaded priority and at least one backend to
    // list.
    gtk_widget_set_visible(GTK_WIDGET(priorityGroup_), FALSE);
    priorityRows_.clear();
    priorityLoaded_ = false;
    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), priorityGroup_);

    adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(buildStorageGroup()));
    return page;
}

// Makes a switch that saves itself. The apply function copies the switch's state into one settings
// field; it is a plain function pointer, so only lambdas without captures fit. The caller still
// has to load the initial value under updating_.
GtkWidget* PreferencesDialog::settingRow(const char* title, const char* subtitle, std::vector<Scope> scopes,
                                         void (*apply)(DaemonSettings&, bool)) {
    GtkWidget* row = adw_switch_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), subtitle);
    connectSignal(row, "notify::active", [this, scopes = std::move(scopes), apply](GObject* object, GParamSpec*) {
        if (updating_) return;
        // The state is read now, not when the queued write runs, so each write carries the value
        // of its own click.
        bool active = adw_switch_row_get_active(ADW_SWITCH_ROW(object));
        updateSettings(scopes, [apply, active](DaemonSettings& settings) { apply(settings, active); });
    });
    return row;
}

GtkWidget* PreferencesDialog::buildUpdatesGroup() {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Updates"));

    std::vector<const char*> labels;
    for (const auto& choice : intervalChoices()) labels.push_back(_(choice.label));
    // gtk_string_list_new() reads up to a null pointer, so the array must end with one.
    labels.push_back(nullptr);
    intervalRow_ = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(intervalRow_), _("Check for updates"));
    GtkStringList* model = gtk_string_list_new(labels.data());
    adw_combo_row_set_model(intervalRow_, G_LIST_MODEL(model));
    g_object_unref(model);
    connectSignal(intervalRow_, "notify::selected", [this](GObject*, GParamSpec*) {
        if (updating_) return;
        auto index = adw_combo_row_get_selected(intervalRow_);
        // Labels were added in the order of intervalChoices(), so the selected position is also
        // the index of the value. The check covers an empty selection, which GTK reports as a
        // position beyond every entry.
        if (index >= intervalChoices().size()) return;
        std::string value = intervalChoices()[index].value;
        updateSettings(BothScopes, [value](DaemonSettings& settings) { settings.Poller.Interval = value; });
    });
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(intervalRow_));

    notifyRow_ =
        ADW_SWITCH_ROW(settingRow(_("Update notifications"), _("Show a notification when updates are available."),
                                  UserOnly, [](DaemonSettings& s, bool on) { s.Poller.Notify = on; }));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(notifyRow_));
    autoRow_ = ADW_SWITCH_ROW(settingRow(_("Install updates automatically"),
                                         _("Apply updates in the background when they are found."), BothScopes,
                                         [](DaemonSettings& s, bool on) { s.Updates.Auto = on; }));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(autoRow_));
    return group;
}

GtkWidget* PreferencesDialog::buildOSGroup() {
    osGroup_ = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    adw_preferences_group_set_title(osGroup_, _("Operating System"));
    adw_preferences_group_set_description(osGroup_, _("marrowdaleOS is checked on the same schedule as apps."));
    // Shown by applyOSSettings() once the system daemon has answered and the host reports an
    // operating-system image.
    gtk_widget_set_visible(GTK_WIDGET(osGroup_), FALSE);

    osCheckRow_ = ADW_SWITCH_ROW(settingRow(_("Check for OS updates"), _("Look for a new system image on each check."),
                                            SystemOnly, [](DaemonSettings& s, bool on) { s.OS.Check = on; }));
    osAutoRow_ = ADW_SWITCH_ROW(settingRow(_("Download automatically"),
                                           _("Stage the new image when found. It applies on the next restart."),
                                           SystemOnly, [](DaemonSettings& s, bool on) { s.OS.Auto = on; }));
    // Connected first, so the download row follows before the write starts.
    connectSignal(osCheckRow_, "notify::active", [this](GObject*, GParamSpec*) {
        // During a load applyOSSettings() sets the download row's sensitivity itself.
        if (updating_) return;
        gtk_widget_set_sensitive(GTK_WIDGET(osAutoRow_), adw_switch_row_get_active(osCheckRow_));
    });
    adw_preferences_group_add(osGroup_, GTK_WIDGET(osCheckRow_));
    adw_preferences_group_add(osGroup_, GTK_WIDGET(osAutoRow_));
    return GTK_WIDGET(osGroup_);
}

GtkWidget* PreferencesDialog::buildPackagesGroup() {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Packages"));
    devPkgRow_ = ADW_SWITCH_ROW(
        settingRow(_("Show developer packages"),
                   _("Include libraries, language bindings, and -dev outputs in search and your installed list."),
                   BothScopes, [](DaemonSettings& s, bool on) { s.Backend.Nix.ShowDeveloperPackages = on; }));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(devPkgRow_));
    return group;
}

GtkWidget* PreferencesDialog::buildStorageGroup() {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Storage"));
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Free Up Space"));
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), _("Remove unused runtimes, old versions, and cached files."));
    // An action row without an activatable widget does not react to clicks by default, and
    // "activated" would not be sent.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
    connectSignal(row, "activated", [this](AdwActionRow*) { promptCleanUp(host_, state_); });
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    return group;
}

// Fetches user settings, system settings and priority in one background job and applies them
// together on return. Each result is checked by itself, so one failed read does not hold back the
// others. A reply that comes after the dialog is gone is dropped through alive_.
void PreferencesDialog::loadGeneral() {
    struct Loaded {
        Result<DaemonSettings> user;
        Result<DaemonSettings> system;
        Result<EffectivePriority> priority;
    };
    runInBackground(
        alive_,
        [ctrl = host_.controller()] {
            auto ctx = Context::background();
            auto user = ctrl->GetDaemonSettings(ctx, "user");
            auto system = ctrl->GetDaemonSettings(ctx, "system");
            auto priority = ctrl->GetPriority(ctx, "user");
            return Loaded{std::move(user), std::move(system), std::move(priority)};
        },
        [this](Loaded loaded) {
            if (loaded.user) applyUserSettings(*loaded.user);
            // Called on failure too, because that is what hides the group. The default settings
            // passed then are never shown, as the function returns before using them.
            applyOSSettings(loaded.system.has_value(), loaded.system.value_or(DaemonSettings{}));
            if (loaded.priority) {
                priorityDoc_ = *loaded.priority;
                priorityLocked_ = loaded.priority->SystemOverride;
                // Set only on a successful read. Until then renderPriority() draws nothing, so an
                // order that was never loaded cannot be rearranged and saved.
                priorityLoaded_ = true;
                renderPriority();
            }
        });
}

void PreferencesDialog::applyUserSettings(const DaemonSettings& settings) {
    // Without this hold, each control changed below would queue a write of the value just read.
    auto quiet = updating_.hold();
    setSwitch(devPkgRow_, settings.Backend.Nix.ShowDeveloperPackages);
    setSwitch(notifyRow_, settings.Poller.Notify);
    setSwitch(autoRow_, settings.Updates.Auto);
    // An interval that matches none of the choices shows the first entry. This is display only:
    // the stored value stays until the user selects something.
    adw_combo_row_set_selected(intervalRow_, intervalIndex(settings.Poller.Interval).value_or(0));
}

// Needs both a successful read and an operating system the host can manage; otherwise the group is
// hidden and its switches are left untouched.
void PreferencesDialog::applyOSSettings(bool ok, const DaemonSettings& settings) {
    bool available = ok && host_.osAvailable();
    gtk_widget_set_visible(GTK_WIDGET(osGroup_), available);
    if (!available) return;
    auto quiet = updating_.hold();
    setSwitch(osCheckRow_, settings.OS.Check);
    setSwitch(osAutoRow_, settings.OS.Auto);
    // The handler that normally links the two rows is silent during this update, so the link is
    // made here.
    gtk_widget_set_sensitive(GTK_WIDGET(osAutoRow_), settings.OS.Check);
}

// Queues one change for all given scopes. The queue is shared through the state, so writes from
// this dialog, its subpages and the clean-up go through the same place. Failed scopes are reported
// by toast.
void PreferencesDialog::updateSettings(std::vector<Scope> scopes, SettingsChange change) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // The toast is the window's: it is shown also when the dialog has closed meanwhile.
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, scopes = std::move(scopes), change = std::move(change)] { return writeSettings(*ctrl, scopes, change); },
        [&host](std::vector<ScopeWrite> writes) {
            for (const auto& error : writeErrors(writes)) toastFailure(host, _("Could not save setting: %s"), error);
        });
}

// ---- Source priority ----

void PreferencesDialog::renderPriority() {
    if (!priorityLoaded_) return;
    // The group holds the rows, so the old ones must be removed from it before the pointers are
    // forgotten; otherwise they would stay above the new ones.
    for (GtkWidget* row : priorityRows_) adw_preferences_group_remove(priorityGroup_, row);
    priorityRows_.clear();
    auto order = orderedBackends(priorityDoc_.Default.Order, state_->groups());
    if (order.empty()) {
        gtk_widget_set_visible(GTK_WIDGET(priorityGroup_), FALSE);
        return;
    }
    gtk_widget_set_visible(GTK_WIDGET(priorityGroup_), TRUE);
    adw_preferences_group_set_description(
        priorityGroup_, priorityLocked_ ? _("Source order is managed by your administrator.")
                                        : _("When an app is offered by more than one source, the highest one wins."));
    for (std::size_t i = 0; i < order.size(); ++i) {
        GtkWidget* row = adw_action_row_new();
        // Turned off before the title is set, so that a name containing "&" or "<" is shown as it
        // is and not parsed as markup.
        adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), backendDisplayName(order[i]).c_str());
        // An order set by the administrator is still listed, but without buttons to change it.
        if (!priorityLocked_) {
            GtkWidget* up = flatIconButton("go-up-symbolic", _("Move Up"));
            GtkWidget* down = flatIconButton("go-down-symbolic", _("Move Down"));
            // The ends cannot move outwards. Of three rows, row 0 has Move Up disabled, row 2 has
            // Move Down disabled, and row 1 has both enabled.
            gtk_widget_set_sensitive(up, i > 0);
            gtk_widget_set_sensitive(down, i + 1 < order.size());
            // The captured index is the row's place in this drawing. It stays right because a move
            // redraws all rows with new indexes.
            connectSignal(up, "clicked", [this, i](GtkButton*) { moveSource(i, -1); });
            connectSignal(down, "clicked", [this, i](GtkButton*) { moveSource(i, +1); });
            adw_action_row_add_suffix(ADW_ACTION_ROW(row), up);
            adw_action_row_add_suffix(ADW_ACTION_ROW(row), down);
        }
        adw_preferences_group_add(priorityGroup_, row);
        priorityRows_.push_back(row);
    }
}

// Recomputes the order with the same call renderPriority() uses, so the button's index means the
// same entry here. Move Up on row 2 passes index 2 and delta -1. An empty result means no move,
// and nothing is saved or redrawn.
void PreferencesDialog::moveSource(std::size_t index, int delta) {
    auto moved = movedOrder(orderedBackends(priorityDoc_.Default.Order, state_->groups()), index, delta);
    if (!moved) return;
    savePriority(*moved);
    // The clicked button goes with its row; redraw once the click is over.
    postToMain(alive_, [this] { renderPriority(); });
}

void PreferencesDialog::savePriority(const std::vector<Backend>& order) {
    // The local document changes before the write is queued, so the redraw shows the new order
    // without waiting for the daemon, and a second move builds on the first. The previous order is
    // passed along to savedOrder() as well.
    priorityDoc_.Default.Order = savedOrder(order, priorityDoc_.Default.Order);
    auto ctrl = host_.controller();
    if (!ctrl) return;
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, doc = Priority(priorityDoc_)] { return ctrl->SetPriority(Context::background(), "user", doc); },
        [&host](Status saved) {
            if (!saved) toastFailure(host, _("Could not save source order: %s"), saved.error());
        });
}

// ---- Subpages ----

void PreferencesDialog::openSource(const Backend& backend, const Scope& scope) {
    if (!host_.controller()) return;
    auto* opened = SourceSubpage::open(host_, state_, dialog_, backend, scope);
    // Borrowed, like the dialog's own pointer in Preferences: the callback below clears it when
    // the subpage goes.
    subpage_ = opened;
    // A subpage popped earlier may go after a later one opened.
    opened->onGone(alive_.guard([this, opened] {
        // If A is popped and B opened before A is gone, subpage_ already points to B when A
        // reports. The comparison keeps A's late report from clearing B.
        if (subpage_ == opened) subpage_ = nullptr;
    }));
}

}  // namespace store::ui
