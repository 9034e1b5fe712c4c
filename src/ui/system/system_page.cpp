/*
 * Shows the state of the operating system image and starts upgrades, rollbacks, channel switches
 * and restarts through the controller. Status answers go through applyStatus, which updates
 * status_ and available_ and redraws the page. Operations share startOperation: it marks the page
 * busy and shows the progress card, progress events then move the bar, and the completion event
 * clears both and asks for a fresh status. busy_ keeps a check or operation from being started
 * from here during another, and the tokens of statusRequests_ let only the latest status request
 * be applied.
 */
#include "ui/system/system_page.hpp"

#include <glib/gi18n.h>

#include <algorithm>

#include "base/signal.hpp"
#include "core/errors.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/system/system_dialogs.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {
namespace {

constexpr int ClampWidth = 650;
constexpr int ProgressStatusChars = 40;

AdwActionRow* plainRow(const char* title) {
    GtkWidget* row = adw_action_row_new();
    // Subtitles show image references and other daemon text.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    return ADW_ACTION_ROW(row);
}

GtkLabel* statusLabel() {
    // Wraps in a narrow window, so that the row's title keeps its words.
    GtkWidget* label = textLabel("", {.classes = {"dim-label"}, .xalign = 1, .wrap = true});
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    // Hidden until applyDeploymentRow has a word to show.
    gtk_widget_set_visible(label, FALSE);
    return GTK_LABEL(label);
}

// A missing deployment hides its row; a pinned one says so instead of its status word.
void applyDeploymentRow(AdwActionRow* row, GtkLabel* status, const std::optional<OSDeployment>& deployment,
                        const std::string& word) {
    gtk_widget_set_visible(GTK_WIDGET(row), deployment.has_value());
    if (!deployment) return;
    adw_action_row_set_subtitle(row, osDeploymentSubtitle(*deployment).c_str());
    // The rollback row passes an empty word, so its label appears only when that deployment is
    // pinned.
    std::string text = deployment->Pinned ? _("Pinned") : word;
    gtk_label_set_text(status, text.c_str());
    gtk_widget_set_visible(GTK_WIDGET(status), !text.empty());
}

}  // namespace

// The banner, the deployment rows and the progress card all start hidden; showStatus and the
// progress methods reveal them once there is something to tell.
SystemPage::SystemPage(PageHost& host) : Page(host), root_(ADW_TOOLBAR_VIEW(adw_toolbar_view_new())) {
    banner_ = ADW_BANNER(adw_banner_new(""));
    adw_banner_set_revealed(banner_, FALSE);
    connectSignal(banner_, "button-clicked", alive_.guard([this](AdwBanner*) { onBannerButton(); }));
    adw_toolbar_view_add_top_bar(root_, GTK_WIDGET(banner_));

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
    setMargins(box, 12, 12, 18, 24);
    gtk_box_append(GTK_BOX(box), buildChannelGroup());
    gtk_box_append(GTK_BOX(box), buildDeploymentsGroup());
    gtk_box_append(GTK_BOX(box), buildProgressCard());

    adw_toolbar_view_set_content(root_, scrolledColumn(box, ClampWidth));
}

GtkWidget* SystemPage::buildChannelGroup() {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Release Channel"));
    channelRow_ = plainRow("");
    // Only an activatable row emits "activated" when clicked.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(channelRow_), TRUE);
    connectSignal(channelRow_, "activated", alive_.guard([this](AdwActionRow*) { openChannelPicker(); }));
    channelWarn_ = gtk_image_new_from_icon_name("dialog-warning-symbolic");
    gtk_widget_set_visible(channelWarn_, FALSE);
    adw_action_row_add_prefix(channelRow_, channelWarn_);
    GtkWidget* next = gtk_image_new_from_icon_name("go-next-symbolic");
    gtk_widget_add_css_class(next, "dim-label");
    adw_action_row_add_suffix(channelRow_, next);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(channelRow_));
    return group;
}

GtkWidget* SystemPage::buildDeploymentsGroup() {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Deployments"));
    adw_preferences_group_set_description(
        ADW_PREFERENCES_GROUP(group),
        _("marrowdaleOS upgrades and rolls back as a whole image. Changes apply on the next restart."));
    // The references bind to the page's members, so assigning through a slot in the loop fills
    // bootedRow_, bootedStatus_ and the rest.
    struct Slot {
        const char* title;
        AdwActionRow*& row;
        GtkLabel*& status;
    };
    for (Slot slot : {Slot{C_("deployment", "Current"), bootedRow_, bootedStatus_},
                      Slot{C_("deployment", "Pending"), stagedRow_, stagedStatus_},
                      Slot{C_("deployment", "Previous"), rollbackRow_, rollbackStatus_}}) {
        slot.row = plainRow(slot.title);
        slot.status = statusLabel();
        adw_action_row_add_suffix(slot.row, GTK_WIDGET(slot.status));
        gtk_widget_set_visible(GTK_WIDGET(slot.row), FALSE);
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(slot.row));
    }
    // Made after the loop because it sits on rollbackRow_, which exists only from then on. It
    // therefore disappears with that row when there is nothing to return to.
    rollbackBtn_ = gtk_button_new_with_label(_("Roll Back"));
    GtkLabel* rollbackLabel = GTK_LABEL(gtk_button_get_child(GTK_BUTTON(rollbackBtn_)));
    gtk_label_set_wrap(rollbackLabel, TRUE);
    gtk_label_set_justify(rollbackLabel, GTK_JUSTIFY_CENTER);
    gtk_widget_add_css_class(rollbackBtn_, "destructive-action");
    gtk_widget_add_css_class(rollbackBtn_, "flat");
    gtk_widget_set_valign(rollbackBtn_, GTK_ALIGN_CENTER);
    connectSignal(rollbackBtn_, "clicked", alive_.guard([this](GtkButton*) { onRollback(); }));
    adw_action_row_add_suffix(rollbackRow_, rollbackBtn_);
    return group;
}

GtkWidget* SystemPage::buildProgressCard() {
    progress_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_add_css_class(progress_, "card");
    gtk_widget_set_visible(progress_, FALSE);
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    setMargins(inner, 12, 12, 10, 10);
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    progressTitle_ = GTK_LABEL(textLabel("", {.classes = {"heading"}}));
    gtk_widget_set_halign(GTK_WIDGET(progressTitle_), GTK_ALIGN_START);
    // Daemon status lines can be long; the label cuts them off instead of widening the card.
    progressStatus_ = GTK_LABEL(
        textLabel("", {.classes = {"dim-label", "caption"}, .ellipsize = true, .maxChars = ProgressStatusChars}));
    gtk_widget_set_halign(GTK_WIDGET(progressStatus_), GTK_ALIGN_END);
    gtk_widget_set_hexpand(GTK_WIDGET(progressStatus_), TRUE);
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(progressTitle_));
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(progressStatus_));
    progressBar_ = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_box_append(GTK_BOX(inner), line);
    gtk_box_append(GTK_BOX(inner), GTK_WIDGET(progressBar_));
    gtk_box_append(GTK_BOX(progress_), inner);
    return progress_;
}

// The tab stays hidden until applyStatus gets a status with a booted deployment.
// Window::osAvailable reads the tab's visibility, so this is more than a matter of looks.
View::Tab SystemPage::tab() const {
    return {.name = "system", .title = _("System"), .icon = "application-x-firmware-symbolic", .shownAtStart = false};
}

std::string SystemPage::refreshTooltip() const {
    return _("Check for Updates");
}

void SystemPage::refresh() {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // Each request makes the earlier ones outdated. If a refresh takes a token and a check then
    // takes the next, a late answer to the refresh is dropped and cannot overwrite the newer
    // result.
    auto token = statusRequests_.next();
    // The background function captures the controller and not the page, whose fields and widgets
    // must not be touched there.
    runInBackground(alive_, [ctrl] { return ctrl->OSStatus(Context::background()); },
                    [this, token](Result<OSStatus> got) {
                        if (statusRequests_.isCurrent(token)) applyStatus(got);
                    });
}

void SystemPage::onCheck() {
    auto ctrl = host_.controller();
    if (!ctrl || busy_) return;
    setBusy(true);
    host_.beginRefreshSpin();
    auto token = statusRequests_.next();
    runInBackground(alive_, [ctrl] { return ctrl->OSCheckUpgrade(Context::background()); },
                    [this, token](Result<OSStatus> got) {
                        if (statusRequests_.isCurrent(token)) applyStatus(got);
                        // Busy and spinner are released even when the answer is outdated, since
                        // this call set them; otherwise the window's spin count would never return
                        // to zero. This comes after applyStatus, so the rollback button follows
                        // the new status.
                        setBusy(false);
                        host_.endRefreshSpin();
                        if (!got) toastFailure(host_, _("Could not check for updates: %s"), got.error());
                    });
}

// A good answer replaces status_, and one without a booted deployment hides the tab. An
// unavailable manager also hides it but leaves status_ as it was.
void SystemPage::applyStatus(const Result<OSStatus>& got) {
    if (got) {
        status_ = *got;
        available_ = status_.Booted.has_value();
    } else if (got.error().is(ErrOSManagerUnavailable)) {
        available_ = false;
    }
    // Any other failure keeps the last status: the image did not go away
    // because one answer failed, and hiding the view would hide the way back.
    setTabVisible(available_);
    if (got && available_) showStatus();
    // The flag keeps its value; the call only recomputes the rollback button from the new status_
    // and available_.
    setBusy(busy_);
}

void SystemPage::showStatus() {
    ChannelRow channel = channelRow(status_);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(channelRow_), channel.title.c_str());
    adw_action_row_set_subtitle(channelRow_, channel.subtitle.c_str());
    gtk_widget_set_visible(channelWarn_, channel.warn);

    applyDeploymentRow(bootedRow_, bootedStatus_, status_.Booted, _("Running"));
    applyDeploymentRow(stagedRow_, stagedStatus_, status_.Staged, _("Restart to apply"));
    applyDeploymentRow(rollbackRow_, rollbackStatus_, status_.Rollback, "");

    Banner banner = osBanner(status_);
    adw_banner_set_title(banner_, banner.title.c_str());
    // A null label removes the banner's button. The banner is revealed only if it has a button, so
    // a title alone does not show it.
    adw_banner_set_button_label(banner_, banner.button.empty() ? nullptr : banner.button.c_str());
    adw_banner_set_revealed(banner_, !banner.button.empty());
    // The tab is marked while an update waits for a restart or is ready to download.
    setNeedsAttention(status_.Staged.has_value() || status_.UpdateAvailable);
}

void SystemPage::setBusy(bool busy) {
    busy_ = busy;
    // All three conditions are needed: an idle page with no earlier deployment still leaves the
    // button insensitive. Every change to busy_ goes through here so that the button follows it.
    gtk_widget_set_sensitive(rollbackBtn_, !busy_ && available_ && status_.Rollback.has_value());
}

// Fills the time between the click and the first progress event. The banner is hidden so its
// button cannot start something else; endProgress does not bring it back, the next showStatus
// does.
void SystemPage::beginProgress(std::string_view type) {
    adw_banner_set_revealed(banner_, FALSE);
    gtk_label_set_text(progressTitle_, osOpTitle(type).c_str());
    gtk_label_set_text(progressStatus_, _("Starting…"));
    gtk_progress_bar_set_fraction(progressBar_, 0);
    gtk_widget_set_visible(progress_, TRUE);
}

void SystemPage::endProgress() {
    gtk_widget_set_visible(progress_, FALSE);
    gtk_progress_bar_set_fraction(progressBar_, 0);
    gtk_label_set_text(progressStatus_, "");
}

// Sets everything beginProgress does, so an operation this page did not start is shown as well.
void SystemPage::operationProgress(const OperationView& view) {
    if (!isOSOp(view.Type)) return;
    setBusy(true);
    adw_banner_set_revealed(banner_, FALSE);
    gtk_label_set_text(progressTitle_, osOpTitle(view.Type).c_str());
    // An event without a status text leaves the previous one standing.
    if (!view.Status.empty()) gtk_label_set_text(progressStatus_, view.Status.c_str());
    // The bar takes a fraction from 0 to 1, so 1.2 is shown as 1.
    gtk_progress_bar_set_fraction(progressBar_, std::clamp(view.Progress, 0.0, 1.0));
    gtk_widget_set_visible(progress_, TRUE);
}

void SystemPage::operationCompleted(const OperationView& view) {
    if (!isOSOp(view.Type)) return;
    // Applied to the button now, so a failed refresh cannot leave it insensitive.
    setBusy(false);
    endProgress();
    if (view.State == StateFailed) host_.toast(osOpFailure(view.Type, view.Error));
    // The deployments may have changed, and the fresh status also decides whether the banner
    // returns.
    refresh();
}

// One button serves two purposes, decided by status_ at the moment of the click: a staged image
// needs a restart, otherwise there is an update to fetch.
void SystemPage::onBannerButton() {
    if (status_.Staged) {
        onRestart();
    } else {
        onUpgrade();
    }
}

// The start function runs in the background, so it must not touch widgets. failureFormat is kept
// as a pointer until the answer comes and must outlive the call, as a literal or a translated
// string does.
void SystemPage::startOperation(std::string_view type, const char* failureFormat,
                                std::function<Result<std::string>(FrontendController&)> start) {
    auto ctrl = host_.controller();
    if (!ctrl || busy_) return;
    // Set before the background work begins, so a second click stops at the check above.
    setBusy(true);
    beginProgress(type);
    runInBackground(alive_, [ctrl, start = std::move(start)] { return start(*ctrl); },
                    [this, failureFormat](Result<std::string> got) {
                        // Success means only that the operation was started. The page stays busy
                        // and the card stays up until operationCompleted.
                        if (got) return;
                        // An operation that did not start is not expected to send a completion
                        // event, so the same clean-up is done here.
                        setBusy(false);
                        endProgress();
                        refresh();
                        toastFailure(host_, failureFormat, got.error());
                    });
}

void SystemPage::onUpgrade() {
    startOperation(OpOSUpgrade, _("Could not start update: %s"),
                   [](FrontendController& ctrl) { return ctrl.OSUpgrade(Context::background()); });
}

void SystemPage::onRollback() {
    // Checked first so that no question is asked in vain. startOperation checks the controller and
    // busy_ again, because both can change while the dialog is open.
    if (!host_.controller() || busy_ || !status_.Rollback) return;
    confirmRollback(dialogParent(), osDeploymentLabel(*status_.Rollback), alive_.guard([this] {
        startOperation(OpOSRollback, _("Could not roll back: %s"),
                       [](FrontendController& ctrl) { return ctrl.OSRollback(Context::background()); });
    }));
}

void SystemPage::openChannelPicker() {
    // The prefix is required: the member of the same name hides the free function, and it takes no
    // arguments.
    ui::openChannelPicker(dialogParent(), selectedChannel(status_),
                          alive_.guard([this](const OSChannel& channel) { chooseChannel(channel); }));
}

void SystemPage::chooseChannel(const OSChannel& channel) {
    // Compared with the status as it is now, which may be newer than when the picker opened.
    // Choosing the current channel does nothing.
    if (channel == selectedChannel(status_)) return;
    if (channel == ChannelCanary) {
        confirmUnstable(dialogParent(), alive_.guard([this, channel] { doSwitch(channel); }));
    } else {
        doSwitch(channel);
    }
}

void SystemPage::doSwitch(const OSChannel& channel) {
    // The channel is captured by copy, since the function runs after the caller's reference may be
    // gone.
    startOperation(OpOSSwitch, _("Could not switch channel: %s"), [channel](FrontendController& ctrl) {
        return ctrl.OSSwitchChannel(Context::background(), channel);
    });
}

void SystemPage::onRestart() {
    confirmRestart(dialogParent(), alive_.guard([this] {
        // One request at a time: the login manager may be showing its prompt.
        auto ctrl = host_.controller();
        if (restarting_ || !ctrl) return;
        restarting_ = true;
        runInBackground(alive_, [ctrl] { return ctrl->Reboot(Context::background()); }, [this](Status done) {
            // Cleared on success and failure alike, so a refused authorisation can be tried again.
            restarting_ = false;
            if (!done) toastFailure(host_, _("Could not restart: %s"), done.error());
        });
    }));
}

}  // namespace store::ui
