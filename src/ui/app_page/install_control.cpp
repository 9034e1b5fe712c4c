/*
 * Fills one box with the buttons that fit the current search result and runs what they start.
 * show() stores the result, and rebuild() turns it into either the buttons of an installed app or
 * an install button with its choices. Installing and uninstalling go to a background call with the
 * button disabled, and the box is rebuilt if the start failed. The two button pointers are shared
 * state: null means that button is not in the box, and follow(), startInstall() and the uninstall
 * handler test them, since a rebuild can come between a click and its reply.
 */
#include "ui/app_page/install_control.hpp"

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

namespace {

// About 300 pixels: the menu fits a 360-pixel window.
constexpr int MenuLabelChars = 32;

// The split button is not a GtkButton subclass, so each kind needs its own setter.
void setButtonLabel(GtkWidget* button, const char* label) {
    if (ADW_IS_SPLIT_BUTTON(button)) return adw_split_button_set_label(ADW_SPLIT_BUTTON(button), label);
    if (GTK_IS_BUTTON(button)) gtk_button_set_label(GTK_BUTTON(button), label);
}

}  // namespace

InstallControl::InstallControl(PageHost& host)
    : host_(host), box_(GTK_BOX(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0))) {}

void InstallControl::show(const SearchResult& result) {
    result_ = result;
    rebuild();
}

// Events for other apps are dropped, as are those that arrive with no install button in the box.
// Only the label changes; the button stays as sensitive as it was.
void InstallControl::follow(const OperationView& op) {
    if (installButton_ == nullptr || !result_ || !opRefersToResult(*result_, op)) return;
    // Translators: the progress of an install in percent; "%%" is the percent sign.
    setButtonLabel(installButton_, percentText(_("Installing... %d%%"), op.Progress).c_str());
}

void InstallControl::rebuild() {
    removeChildren(box_);
    // Cleared as soon as the children go, because the pointers would otherwise dangle on the paths
    // that build no such button.
    installButton_ = nullptr;
    uninstallButton_ = nullptr;
    if (!result_) return;
    if (result_->Installed) return showInstalled();

    std::vector<InstallChoice> choices;
    // Choices whose backend and scope are switched off drop out here. If none is left, the box
    // stays empty and installButton_ null.
    for (InstallChoice& choice : installChoicesFor(*result_, canEscalate())) {
        if (!host_.sourceSwitches().disabled(choice.src.Backend, choice.scope)) choices.push_back(std::move(choice));
    }
    if (!choices.empty()) showChoices(choices);
}

void InstallControl::showInstalled() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    if (GObjectPtr<GAppInfo> app = desktopAppInfo(*result_)) {
        GtkWidget* open = gtk_button_new_with_label(_("Open"));
        gtk_widget_add_css_class(open, "pill");
        gtk_widget_set_valign(open, GTK_ALIGN_CENTER);
        // The handler holds its own reference to the app info and a copy of the name, so it does
        // not depend on result_ at click time.
        connectSignal(open, "clicked", alive_.guard([this, app, name = rowHeading(*result_)](GtkButton*) {
                          GError* error = nullptr;
                          if (g_app_info_launch(app.get(), nullptr, nullptr, &error)) return;
                          // Translators: %1$s is the app's name, %2$s why it did not start.
                          host_.toast(printfText(_("Could not open %1$s: %2$s"), name.c_str(), error->message));
                          g_error_free(error);
                      }));
        gtk_box_append(GTK_BOX(box), open);
    }
    uninstallButton_ = iconButton(GTK_TYPE_BUTTON, "user-trash-symbolic", _("Uninstall"));
    for (const char* css : {"destructive-action", "circular"}) gtk_widget_add_css_class(uninstallButton_, css);
    gtk_widget_set_valign(uninstallButton_, GTK_ALIGN_CENTER);
    connectSignal(uninstallButton_, "clicked", alive_.guard([this](GtkButton*) { confirmAndUninstall(); }));
    gtk_box_append(GTK_BOX(box), uninstallButton_);
    gtk_box_append(box_, box);
}

// One choice makes a plain button, several a split button whose main half installs the first, so
// the order of choices decides the default. The menu lists them all, the first included.
void InstallControl::showChoices(const std::vector<InstallChoice>& choices) {
    if (choices.size() == 1) {
        installButton_ = gtk_button_new_with_label(C_("verb", "Install"));
        gtk_widget_add_css_class(installButton_, "suggested-action");
        connectSignal(installButton_, "clicked",
                      alive_.guard([this, choice = choices.front()](GtkButton*) { startInstall(choice); }));
        gtk_box_append(box_, installButton_);
        return;
    }

    installButton_ = adw_split_button_new();
    auto* split = ADW_SPLIT_BUTTON(installButton_);
    adw_split_button_set_label(split, C_("verb", "Install"));
    adw_split_button_set_dropdown_tooltip(split, _("Choose a source"));
    gtk_widget_add_css_class(installButton_, "suggested-action");
    connectSignal(installButton_, "clicked",
                  alive_.guard([this, choice = choices.front()](AdwSplitButton*) { startInstall(choice); }));

    GtkWidget* menu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(menu, "menu");
    gtk_widget_set_margin_top(menu, 4);
    gtk_widget_set_margin_bottom(menu, 4);
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_child(GTK_POPOVER(popover), menu);
    for (const InstallChoice& choice : choices) {
        // Long refs wrap rather than push the menu past a narrow window.
        GtkWidget* label = textLabel(choice.label, {.classes = {}, .wrap = true, .maxChars = MenuLabelChars});
        gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_widget_set_hexpand(label, TRUE);
        GtkWidget* item = gtk_button_new();
        gtk_button_set_child(GTK_BUTTON(item), label);
        gtk_widget_add_css_class(item, "flat");
        gtk_widget_set_hexpand(item, TRUE);
        // The text sits in a child widget, not in the button's own label, so the accessible name
        // is set by hand; -1 ends the property list.
        gtk_accessible_update_property(GTK_ACCESSIBLE(item), GTK_ACCESSIBLE_PROPERTY_LABEL, choice.label.c_str(), -1);
        // The raw popover pointer holds: the item sits inside the popover, so it cannot be clicked
        // once the popover is gone.
        connectSignal(item, "clicked", alive_.guard([this, popover, choice](GtkButton*) {
                          gtk_popover_popdown(GTK_POPOVER(popover));
                          startInstall(choice);
                      }));
        gtk_box_append(GTK_BOX(menu), item);
    }
    adw_split_button_set_popover(split, GTK_POPOVER(popover));
    gtk_box_append(box_, installButton_);
}

void InstallControl::startInstall(const InstallChoice& choice) {
    auto ctrl = host_.controller();
    if (!ctrl || installButton_ == nullptr) return;
    // Busy before the call goes out, so a second click cannot start the same install twice.
    setButtonLabel(installButton_, _("Installing..."));
    gtk_widget_set_sensitive(installButton_, FALSE);
    runInBackground(
        alive_,
        [ctrl, ref = choice.src.Ref, backend = choice.src.Backend, scope = choice.scope] {
            return ctrl->Install(Context::background(), ref, backend, scope);
        },
        [this](Result<std::string> started) { rebuildUnlessStarted(started); });
}

void InstallControl::confirmAndUninstall() {
    auto ctrl = host_.controller();
    if (!ctrl || !result_) return;
    // Fixed before the question opens, so a yes uninstalls the app that was asked about even if
    // show() has put another in result_ since.
    UninstallTarget target = uninstallTarget(*result_);
    confirmUninstall(GTK_WIDGET(host_.gtkWindow()), rowHeading(*result_), static_cast<int>(result_->AddonCount),
                     alive_.guard([this, ctrl, target] {
                         // An event may have rebuilt the control while the
                         // question was open: the button clicked is gone then.
                         if (uninstallButton_ != nullptr) gtk_widget_set_sensitive(uninstallButton_, FALSE);
                         runInBackground(
                             alive_,
                             [ctrl, target] {
                                 return ctrl->Uninstall(Context::background(), target.ID, target.Backend, target.Scope);
                             },
                             [this](Result<std::string> started) { rebuildUnlessStarted(started); });
                     }));
}

// A rebuild makes new buttons, which undoes both the busy label and the disabled state in one go.
// After a successful start nothing changes here; the control waits for the next progress event or
// show().
void InstallControl::rebuildUnlessStarted(const Result<std::string>& started) {
    if (!started) rebuild();
}

}  // namespace store::ui
