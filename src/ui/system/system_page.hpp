#pragma once

// The "system" view: the operating-system image's release channel and
// deployments, checking for and applying an upgrade, rolling back, switching
// channel and restarting into a staged image.
//
// The view's tab shows while the image service reports a booted deployment.
// A failed check or status read keeps what was shown last; only an absent
// service or a status without a booted deployment hides the tab. Every
// controller call and the restart request run in the background.

#include <adwaita.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/request_tokens.hpp"
#include "ui/host/page.hpp"
#include "ui/host/view.hpp"

namespace store::ui {

class SystemPage : public Page, public View {
public:
    explicit SystemPage(PageHost& host);

    Tab tab() const override;
    GtkWidget* widget() const override { return GTK_WIDGET(root_); }
    void start() override { refresh(); }
    void activated() override { refresh(); }
    std::string refreshTooltip() const override;
    void refreshPressed() override { onCheck(); }
    void operationProgress(const OperationView& view) override;
    void operationCompleted(const OperationView& view) override;

    // Reads the image's status in the background and shows it.
    void refresh();
    // Asks the image service to look for a newer image.
    void onCheck();

private:
    GtkWidget* buildChannelGroup();
    GtkWidget* buildDeploymentsGroup();
    GtkWidget* buildProgressCard();

    void applyStatus(const Result<OSStatus>& got);
    void showStatus();
    void setBusy(bool busy);
    void beginProgress(std::string_view type);
    void endProgress();

    void onBannerButton();
    void onUpgrade();
    void onRollback();
    void onRestart();
    void openChannelPicker();
    void chooseChannel(const OSChannel& channel);
    void doSwitch(const OSChannel& channel);
    // Shows the progress card and starts the operation; a refusal to start is
    // toasted through failureFormat, whose "%s" takes the error. Progress and
    // completion come as operation events.
    void startOperation(std::string_view type, const char* failureFormat,
                        std::function<Result<std::string>(FrontendController&)> start);
    GtkWidget* dialogParent() const { return GTK_WIDGET(host_.gtkWindow()); }

    AdwToolbarView* root_;
    AdwBanner* banner_ = nullptr;
    AdwActionRow* channelRow_ = nullptr;
    GtkWidget* channelWarn_ = nullptr;
    AdwActionRow* bootedRow_ = nullptr;
    AdwActionRow* stagedRow_ = nullptr;
    AdwActionRow* rollbackRow_ = nullptr;
    GtkLabel* bootedStatus_ = nullptr;
    GtkLabel* stagedStatus_ = nullptr;
    GtkLabel* rollbackStatus_ = nullptr;
    GtkWidget* rollbackBtn_ = nullptr;
    GtkWidget* progress_ = nullptr;
    GtkLabel* progressTitle_ = nullptr;
    GtkLabel* progressStatus_ = nullptr;
    GtkProgressBar* progressBar_ = nullptr;

    OSStatus status_;
    // The last status read had a booted deployment, and the service has not gone since.
    bool available_ = false;
    // An image operation or a check is starting or running.
    bool busy_ = false;
    // A restart request waits for the login manager.
    bool restarting_ = false;
    // Status and check replies: only the latest request's is shown.
    RequestTokens statusRequests_;
};

}  // namespace store::ui
