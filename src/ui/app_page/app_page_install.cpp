// The app page's install control: "Install" (plain or with a menu of sources
// and scopes), its progress, "Open" and the uninstall button, and how
// operations on the shown app change the page.

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/widgets/helpers.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

// About 300 pixels: the menu fits a 360-pixel window.
constexpr int MenuLabelChars = 32;

// A split button is not a GtkButton but a widget type of its own with its own setter, so it is
// tested for separately. Any other widget is left as it is.
void setButtonLabel(GtkWidget* button, const char* label) {
    if (ADW_IS_SPLIT_BUTTON(button)) return adw_split_button_set_label(ADW_SPLIT_BUTTON(button), label);
    if (GTK_IS_BUTTON(button)) gtk_button_set_label(GTK_BUTTON(button), label);
}

// For buttons without a text label of their own, such as the trash icon, so that a screen reader
// has something to say. The -1 ends GTK's list of property and value pairs and must stay last.
void setAccessibleLabel(GtkWidget* widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// The uninstall button of the installed state (the last of its box), when
// that is what the control shows.
GtkWidget* uninstallButton(GtkBox* installBox) {
    // Relies on how rebuildInstallControl lays out its widgets: only the installed state puts a
    // GtkBox into installBox_, with the uninstall button appended last. For an empty control or an
    // install button the answer is null, which callers must check.
    GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(installBox));
    return first != nullptr && GTK_IS_BOX(first) ? gtk_widget_get_last_child(first) : nullptr;
}

}  // namespace

// Leaves at most one child in installBox_, and its type tells the other methods the state: a
// GtkBox when installed, a plain button for one choice, a split button for several, and nothing
// when no choice is left. Anyone adding a state has to keep uninstallButton and OperationProgress
// in step with it.
void AppPage::rebuildInstallControl(const SearchResult& result) {
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(installBox_))) gtk_box_remove(installBox_, child);

    if (result.Installed) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
        // Without a desktop entry to launch there is no "Open", and the uninstall button stands
        // alone. The handler holds its own reference to the app info, so it stays valid as long as
        // the button does.
        if (GObjectPtr<GAppInfo> app = desktopAppInfo(result)) {
            GtkWidget* open = gtk_button_new_with_label(_("Open"));
            gtk_widget_add_css_class(open, "pill");
            gtk_widget_set_valign(open, GTK_ALIGN_CENTER);
            connectSignal(open, "clicked", alive_.guard([this, app, name = rowHeading(result)](GtkButton*) {
                              GError* error = nullptr;
                              // On failure GLib sets error, which this handler then owns. The
                              // toast text is built from its message first, and both are freed
                              // afterwards.
                              if (g_app_info_launch(app.get(), nullptr, nullptr, &error)) return;
                              gchar* text = g_strdup_printf(_("Could not open %s: %s"), name.c_str(), error->message);
                              host_.toast(text);
                              g_free(text);
                              g_error_free(error);
                          }));
            gtk_box_append(GTK_BOX(box), open);
        }
        GtkWidget* trash = gtk_button_new_from_icon_name("user-trash-symbolic");
        for (const char* css : {"destructive-action", "circular"}) gtk_widget_add_css_class(trash, css);
        gtk_widget_set_valign(trash, GTK_ALIGN_CENTER);
        gtk_widget_set_tooltip_text(trash, _("Uninstall"));
        setAccessibleLabel(trash, _("Uninstall"));
        // Takes a copy of the result, since the caller's object, often pending_ itself, can be
        // replaced while the button is still there.
        connectSignal(trash, "clicked", alive_.guard([this, result](GtkButton*) { confirmAndUninstall(result); }));
        gtk_box_append(GTK_BOX(box), trash);
        gtk_box_append(installBox_, box);
        return;
    }

    std::vector<InstallChoice> choices;
    // Drops the choices whose source is disabled in their scope. What remains decides the
    // control's form: of three choices with two disabled, one is left and gets a plain button
    // without a menu.
    for (InstallChoice& choice : installChoicesFor(result, canEscalate())) {
        if (!host_.sourceDisabled(choice.src.Backend, choice.scope)) choices.push_back(std::move(choice));
    }
    if (choices.empty()) return;
    if (choices.size() == 1) {
        GtkWidget* button = gtk_button_new_with_label(_("Install"));
        gtk_widget_add_css_class(button, "suggested-action");
        // choices is a local vector, so the handler keeps its own copy of the entry.
        connectSignal(button, "clicked",
                      alive_.guard([this, choice = choices.front()](GtkButton* b) { startInstall(GTK_WIDGET(b), choice); }));
        gtk_box_append(installBox_, button);
        return;
    }

    // A click on the main part installs the first choice, so the order of the list decides the
    // default. The menu repeats that entry along with the others, so that the user can see what
    // the default is.
    GtkWidget* split = adw_split_button_new();
    adw_split_button_set_label(ADW_SPLIT_BUTTON(split), _("Install"));
    adw_split_button_set_dropdown_tooltip(ADW_SPLIT_BUTTON(split), _("Choose a source"));
    gtk_widget_add_css_class(split, "suggested-action");
    connectSignal(split, "clicked",
                  alive_.guard([this, choice = choices.front()](AdwSplitButton* b) { startInstall(GTK_WIDGET(b), choice); }));

    GtkWidget* menu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(menu, "menu");
    gtk_widget_set_margin_top(menu, 4);
    gtk_widget_set_margin_bottom(menu, 4);
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_child(GTK_POPOVER(popover), menu);
    for (const InstallChoice& choice : choices) {
        GtkWidget* label = gtk_label_new(choice.label.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        // Long refs wrap rather than push the menu past a narrow window.
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_max_width_chars(GTK_LABEL(label), MenuLabelChars);
        gtk_widget_set_hexpand(label, TRUE);
        GtkWidget* item = gtk_button_new();
        gtk_button_set_child(GTK_BUTTON(item), label);
        gtk_widget_add_css_class(item, "flat");
        gtk_widget_set_hexpand(item, TRUE);
        setAccessibleLabel(item, choice.label);
        // Passes the split button, not the menu item, to startInstall: the item vanishes with the
        // popover, while the split button stays in view to show the progress.
        connectSignal(item, "clicked", alive_.guard([this, split, popover, choice](GtkButton*) {
                          gtk_popover_popdown(GTK_POPOVER(popover));
                          startInstall(split, choice);
                      }));
        gtk_box_append(GTK_BOX(menu), item);
    }
    adw_split_button_set_popover(ADW_SPLIT_BUTTON(split), GTK_POPOVER(popover));
    gtk_box_append(installBox_, split);
}

// Changes the button at once, before any event has come, and makes it insensitive so that a second
// click cannot start the same install again. From there the operation's events take over.
void AppPage::startInstall(GtkWidget* button, const InstallChoice& choice) {
    auto ctrl = host_.controller();
    if (!ctrl || !pending_) return;
    setButtonLabel(button, _("Installing..."));
    gtk_widget_set_sensitive(button, FALSE);
    // The task copies the fields it needs. choice belongs to the click handler's closure, which
    // goes away with the button if an event rebuilds the control in the meantime.
    runInBackground(
        alive_,
        [ctrl, ref = choice.src.Ref, backend = choice.src.Backend, scope = choice.scope] {
            return ctrl->Install(Context::background(), ref, backend, scope);
        },
        [this](Result<std::string> started) {
            // A start that failed has no events to end it (the controller
            // shows why): the choices come back.
            if (!started && pending_) rebuildInstallControl(*pending_);
        });
}

// The target is fixed before the question is asked, so an operation that ends while the dialog is
// open does not change what gets removed. Nothing is started until the user confirms.
void AppPage::confirmAndUninstall(const SearchResult& result) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    UninstallTarget target = uninstallTarget(result);
    confirmUninstall(GTK_WIDGET(host_.gtkWindow()), rowHeading(result), static_cast<int>(result.AddonCount),
                     alive_.guard([this, ctrl, target] {
                         // An event may have rebuilt the control while the
                         // question was open: the button clicked is gone then.
                         if (GtkWidget* button = uninstallButton(installBox_)) gtk_widget_set_sensitive(button, FALSE);
                         runInBackground(
                             alive_,
                             [ctrl, target] {
                                 return ctrl->Uninstall(Context::background(), target.ID, target.Backend, target.Scope);
                             },
                             [this](Result<std::string> started) {
                                 // Rebuilding from pending_ replaces the greyed-out button with
                                 // one that can be clicked, so the user can try again.
                                 if (!started && pending_) rebuildInstallControl(*pending_);
                             });
                     }));
}

// Only an install button is relabelled; at 42 percent it reads "Installing... 42%". A GtkBox means
// the installed state, which has no label to change, so the progress of an uninstall is not shown
// as an install.
void AppPage::OperationProgress(const OperationView& op) {
    if (addons_) addons_->onOperation(op, false);
    if (!pending_ || !opRefersToResult(*pending_, op)) return;
    GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(installBox_));
    if (first == nullptr || GTK_IS_BOX(first)) return;
    setButtonLabel(first, percentText(_("Installing... %d%%"), op.Progress).c_str());
}

// Ends the progress display by rebuilding the control from the result as it is after the
// operation, whether that completed or not. The add-on list is told first, as the returns below
// would otherwise keep events about add-ons from it.
void AppPage::OperationCompleted(const OperationView& op) {
    if (addons_) addons_->onOperation(op, true);
    if (!pending_) return;
    auto [result, refers] = resultAfterOp(*pending_, op);
    if (!refers) return;
    auto ctrl = host_.controller();
    if (op.State == "completed" && op.Type == "install" && ctrl) {
        auto token = details_.next();
        runInBackground(
            alive_,
            [ctrl, op, token] {
                ReplyTag tag(token);
                ctrl->GetDetails(Context::background(), op.PackageID, op.Backend, op.Scope);
            },
            [] {});
    }
    // op was copied into the task above, and from here on the page works with the new state.
    // applyAddons reads the scope from pending_, so this has to come before it.
    pending_ = std::move(result);
    rebuildInstallControl(*pending_);
    if (op.State == "completed") {
        // The installed release is another one now, or none.
        applyReleases(applied_);
        // The parent's scope decides which add-ons are there: list them again.
        addonsKey_.clear();
        // applyAddons returns early for a key it already lists. Without clearing the key first, an
        // operation that leaves backend, app ID and scope unchanged would keep the old list on the
        // page.
        applyAddons(*pending_);
    }
}

}  // namespace store::ui
