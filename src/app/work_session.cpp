#include "app/work_session.hpp"

#include <utility>

#include "app/ending_notice.hpp"
#include "base/alive.hpp"
#include "base/log.hpp"
#include "base/signal.hpp"
#include "ui/shell/licence_prompt.hpp"

namespace store::app {

namespace {

void send(GApplication* app, const std::string& id, const Notice& notice) {
    GNotification* notification = g_notification_new(notice.title.c_str());
    if (!notice.body.empty()) g_notification_set_body(notification, notice.body.c_str());
    const NoticeTarget& target = notice.target;
    if (!target.appID.empty()) {
        g_notification_set_default_action_and_target_value(
            notification, "app.open-app",
            g_variant_new("(sss)", target.appID.c_str(), target.backend.c_str(), target.scope.c_str()));
    } else {
        g_notification_set_default_action_and_target_value(notification, "app.open-view",
                                                           g_variant_new_string(target.view.c_str()));
    }
    g_application_send_notification(app, id.c_str(), notification);
    g_object_unref(notification);
}

}  // namespace

WorkSession::WorkSession(GtkApplication* app)
    : app_(app),
      inhibitor_(g_application_get_dbus_connection(G_APPLICATION(app)),
                 g_application_get_application_id(G_APPLICATION(app))) {
    // At shutdown, while the bus can still carry the letting go.
    connectSignal(app, "shutdown", alive_.guard([this](GApplication*) { letGo(); }));
}

void WorkSession::letGo() {
    inhibitor_.letGo();
    if (std::exchange(held_, false)) g_application_release(G_APPLICATION(app_));
}

void WorkSession::watch(GtkWindow* window) {
    window_ = GObjectPtr<GtkWindow>::ref(window);
    connectSignal(window, "close-request", alive_.guard([this](GtkWindow*) -> gboolean { return closeRequested(); }));
}

bool WorkSession::closeRequested() {
    if (!work_.busy()) return false;
    // Out of sight, the work runs on; the window closes when it ends.
    gtk_widget_set_visible(GTK_WIDGET(window_.get()), FALSE);
    return true;
}

bool WorkSession::shown() const {
    return window_ && gtk_widget_get_visible(GTK_WIDGET(window_.get()));
}

bool WorkSession::looking() const {
    return shown() && gtk_window_is_active(window_.get());
}

void WorkSession::started(const OperationView& view) {
    work_.started(view);
    if (!held_) {
        g_application_hold(G_APPLICATION(app_));
        held_ = true;
    }
    followReason();
}

void WorkSession::ended(const OperationView& view, const std::string& name, int updateCount) {
    if (!work_.ended(view.ID)) return;  // not started here
    if (ui::licenceQuestionOpen(view.ID)) {
        // The refusal is the question itself, and only a person can answer it.
        if (!shown()) gtk_window_present(window_.get());
    } else if (!looking()) {
        tell(view, name, updateCount);
    }
    followReason();
    if (work_.busy()) return;
    if (std::exchange(held_, false)) g_application_release(G_APPLICATION(app_));
    // Closed while the work ran: now it closes for good, and with nothing
    // else holding it the program ends.
    if (window_ && !gtk_widget_get_visible(GTK_WIDGET(window_.get()))) gtk_window_destroy(window_.get());
}

void WorkSession::updatesAnnounced(std::uint32_t count) {
    // A shown window lists the updates itself.
    if (count == 0 || shown() || !controller_) return;
    runInBackground(
        alive_,
        [ctrl = controller_] {
            // The preference of the person, kept by their own daemon.
            auto settings = ctrl->GetDaemonSettings(Context::background(), Scope(ScopeUser));
            return settings && settings->Poller.Notify;
        },
        [this, count](bool wanted) {
            if (!wanted || shown()) return;
            defaultLogger()->debug("notify", {{"updates", count}});
            // One notice, replaced by the next announcement.
            send(G_APPLICATION(app_), "updates-available", updatesNotice(count));
        });
}

void WorkSession::followReason() { inhibitor_.hold(work_.inhibitReason()); }

void WorkSession::tell(const OperationView& view, const std::string& name, int updateCount) {
    auto notice = endingNotice(view, name, updateCount);
    if (!notice) return;
    defaultLogger()->debug("notify", {{"operation", view.ID}, {"title", notice->title}});
    send(G_APPLICATION(app_), "operation-" + view.ID, *notice);
}

}  // namespace store::app
