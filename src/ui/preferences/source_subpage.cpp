// The backend subpage and its repositories; its settings section is in
// source_subpage_policies.cpp.

#include "ui/preferences/source_subpage.hpp"

#include <glib/gi18n.h>

#include "base/quote.hpp"
#include "base/signal.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/helpers.hpp"
#include "ui/widgets/widget_owned.hpp"

namespace store::ui {
namespace {

constexpr int PageSpacing = 24;
constexpr int PageMargin = 18;
constexpr int ClampWidth = 700;

GtkWidget* captionLabel(const std::string& text, bool selectable = false) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_widget_add_css_class(label, "dim-label");
    gtk_widget_add_css_class(label, "caption");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_selectable(GTK_LABEL(label), selectable);
    return label;
}

GtkWidget* headingLabel(const std::string& text, bool expand = false) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_widget_add_css_class(label, "heading");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, expand);
    return label;
}

}  // namespace

SourceSubpage* SourceSubpage::open(PageHost& host, std::shared_ptr<PreferencesState> state,
                                   AdwPreferencesDialog* dialog, const Backend& backend, const Scope& scope) {
    auto* self = new SourceSubpage(host, std::move(state), backend, scope);
    GtkWidget* page = self->build();
    ownByWidget(page, std::unique_ptr<SourceSubpage>(self));
    adw_preferences_dialog_push_subpage(dialog, ADW_NAVIGATION_PAGE(page));
    gtk_label_set_text(self->reposEmpty_, formatWith(_("Fetching %s repositories..."), backend).c_str());
    gtk_widget_set_visible(GTK_WIDGET(self->reposEmpty_), TRUE);
    gtk_widget_set_visible(GTK_WIDGET(self->reposList_), FALSE);
    self->renderSettings();
    self->reloadRepos();
    return self;
}

SourceSubpage::SourceSubpage(PageHost& host, std::shared_ptr<PreferencesState> state, Backend backend, Scope scope)
    : host_(host), state_(std::move(state)), backend_(std::move(backend)), scope_(std::move(scope)) {
    host_.replies().add(repoLoads_, *this, alive_.watch());
}

SourceSubpage::~SourceSubpage() {
    if (gone_) gone_();
}

GtkWidget* SourceSubpage::build() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, PageSpacing);
    gtk_widget_set_margin_start(box, PageMargin);
    gtk_widget_set_margin_end(box, PageMargin);
    gtk_widget_set_margin_top(box, PageMargin);
    gtk_widget_set_margin_bottom(box, PageMargin);
    gtk_box_append(GTK_BOX(box), buildSettingsSection());
    gtk_box_append(GTK_BOX(box), buildReposSection());

    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), ClampWidth);
    adw_clamp_set_child(ADW_CLAMP(clamp), box);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), FALSE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), clamp);

    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), scroller);
    std::string title = backend_ + " · " + scopeLabel(scope_);
    return GTK_WIDGET(adw_navigation_page_new(toolbar, title.c_str()));
}

GtkWidget* SourceSubpage::buildSettingsSection() {
    settingsSection_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_append(GTK_BOX(settingsSection_), headingLabel(_("Settings")));
    // A list box, so that the rows are drawn as one card.
    settingsBody_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(settingsBody_), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(settingsBody_, "boxed-list");
    gtk_box_append(GTK_BOX(settingsSection_), settingsBody_);
    gtk_widget_set_visible(settingsSection_, FALSE);
    return settingsSection_;
}

GtkWidget* SourceSubpage::buildReposSection() {
    GtkWidget* section = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_append(GTK_BOX(header), headingLabel(_("Repositories"), true));
    GtkWidget* add = flatIconButton("list-add-symbolic", _("Add Repository"));
    connectSignal(add, "clicked", [this](GtkButton*) { promptAddRepository(); });
    gtk_box_append(GTK_BOX(header), add);
    gtk_box_append(GTK_BOX(section), header);

    reposList_ = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(reposList_, GTK_SELECTION_NONE);
    gtk_widget_add_css_class(GTK_WIDGET(reposList_), "boxed-list");
    gtk_box_append(GTK_BOX(section), GTK_WIDGET(reposList_));

    reposEmpty_ = GTK_LABEL(gtk_label_new(""));
    gtk_widget_add_css_class(GTK_WIDGET(reposEmpty_), "dim-label");
    gtk_label_set_xalign(reposEmpty_, 0);
    gtk_label_set_wrap(reposEmpty_, TRUE);
    gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), FALSE);
    gtk_box_append(GTK_BOX(section), GTK_WIDGET(reposEmpty_));
    return section;
}

GtkWidget* SourceSubpage::buildRepoRow(const Repository& repository) {
    GtkWidget* row = gtk_list_box_row_new();
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_margin_start(box, 12);
    gtk_widget_set_margin_end(box, 12);
    gtk_widget_set_margin_top(box, 8);
    gtk_widget_set_margin_bottom(box, 8);

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_box_append(GTK_BOX(text), headingLabel(repository.Name));
    if (!repository.URL.empty()) gtk_box_append(GTK_BOX(text), captionLabel(repository.URL, true));
    gtk_box_append(GTK_BOX(text), captionLabel(repository.Enabled ? _("enabled") : _("disabled")));
    gtk_box_append(GTK_BOX(box), text);

    GtkWidget* remove = flatIconButton("user-trash-symbolic", _("Remove Repository"));
    connectSignal(remove, "clicked", [this, repository](GtkButton*) { confirmRemoveRepository(repository); });
    gtk_box_append(GTK_BOX(box), remove);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), box);
    gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_LABEL, repository.Name.c_str(), -1);
    return row;
}

void SourceSubpage::showRepositories(RequestTokens::Token tag, const Backend& backend,
                                     const std::vector<Repository>& list) {
    // Only the answer to this subpage's latest request: a late list of the
    // other scope, or of a subpage opened before, is dropped.
    if (!repoLoads_.isCurrent(tag) || backend != backend_) return;
    if (!list.empty() && list.front().Scope != scope_) return;
    clearListBox(reposList_);
    if (list.empty()) {
        gtk_label_set_text(reposEmpty_, formatWith(_("%s has no configured repositories."), backend_).c_str());
        gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), TRUE);
        gtk_widget_set_visible(GTK_WIDGET(reposList_), FALSE);
        return;
    }
    for (const auto& repository : list) gtk_list_box_append(reposList_, buildRepoRow(repository));
    gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), FALSE);
    gtk_widget_set_visible(GTK_WIDGET(reposList_), TRUE);
}

void SourceSubpage::reloadRepos() {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    auto token = repoLoads_.next();
    runInBackground(
        alive_,
        [ctrl, backend = backend_, scope = scope_, token] {
            ReplyTag tag(token);
            ctrl->ListRepositories(Context::background(), backend, scope);
        },
        [] {});
}

void SourceSubpage::promptAddRepository() {
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "boxed-list");
    GtkWidget* name = adw_entry_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(name), _("Name"));
    GtkWidget* url = adw_entry_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(url), _("URL"));
    gtk_list_box_append(GTK_LIST_BOX(list), name);
    gtk_list_box_append(GTK_LIST_BOX(list), url);

    AdwDialog* dialog = adw_alert_dialog_new(_("Add Repository"), nullptr);
    adw_alert_dialog_set_body(ADW_ALERT_DIALOG(dialog), formatWith(_("Add a repository to %s."), backend_).c_str());
    adw_alert_dialog_set_extra_child(ADW_ALERT_DIALOG(dialog), list);
    adw_alert_dialog_add_responses(ADW_ALERT_DIALOG(dialog), "cancel", _("Cancel"), "add", _("Add"), nullptr);
    adw_alert_dialog_set_response_appearance(ADW_ALERT_DIALOG(dialog), "add", ADW_RESPONSE_SUGGESTED);
    adw_alert_dialog_set_default_response(ADW_ALERT_DIALOG(dialog), "add");
    adw_alert_dialog_set_close_response(ADW_ALERT_DIALOG(dialog), "cancel");
    connectSignal(dialog, "response", alive_.guard([this, name, url](AdwAlertDialog*, const char* response) {
        if (g_strcmp0(response, "add") != 0) return;
        std::string repoName = trimmed(gtk_editable_get_text(GTK_EDITABLE(name)));
        std::string repoURL = trimmed(gtk_editable_get_text(GTK_EDITABLE(url)));
        if (auto problem = repositoryProblem(repoName, repoURL)) {
            host_.toast(*problem);
            return;
        }
        doAddRepository(repoName, repoURL);
    }));
    adw_dialog_present(dialog, GTK_WIDGET(host_.gtkWindow()));
}

void SourceSubpage::doAddRepository(const std::string& name, const std::string& url) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, backend = backend_, scope = scope_, name, url] {
            return ctrl->AddRepository(Context::background(), backend, scope, name, url);
        },
        [&host, reload = alive_.guard([this] { reloadRepos(); })](Result<bool> added) mutable {
            if (!added) {
                host.toast(_("Could not add repository: ") + added.error().text());
                return;
            }
            host.toast(*added ? _("Repository added") : _("Nothing changed: the repository is already there"));
            if (*added) reload();
        });
}

void SourceSubpage::confirmRemoveRepository(const Repository& repository) {
    gchar* body =
        g_strdup_printf(_("%s will be removed from %s."), quoteText(repository.Name).c_str(), backend_.c_str());
    AdwDialog* dialog = adw_alert_dialog_new(_("Remove Repository?"), body);
    g_free(body);
    adw_alert_dialog_add_responses(ADW_ALERT_DIALOG(dialog), "cancel", _("Cancel"), "remove", _("Remove"), nullptr);
    adw_alert_dialog_set_response_appearance(ADW_ALERT_DIALOG(dialog), "remove", ADW_RESPONSE_DESTRUCTIVE);
    adw_alert_dialog_set_default_response(ADW_ALERT_DIALOG(dialog), "cancel");
    adw_alert_dialog_set_close_response(ADW_ALERT_DIALOG(dialog), "cancel");
    connectSignal(dialog, "response", alive_.guard([this, id = repository.ID](AdwAlertDialog*, const char* response) {
        if (g_strcmp0(response, "remove") == 0) doRemoveRepository(id);
    }));
    adw_dialog_present(dialog, GTK_WIDGET(host_.gtkWindow()));
}

void SourceSubpage::doRemoveRepository(const std::string& id) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, backend = backend_, scope = scope_, id] {
            return ctrl->RemoveRepository(Context::background(), backend, scope, id);
        },
        [&host, reload = alive_.guard([this] { reloadRepos(); })](Result<bool> removed) mutable {
            if (!removed) {
                host.toast(_("Could not remove repository: ") + removed.error().text());
                return;
            }
            host.toast(*removed ? _("Repository removed") : _("Nothing changed: the repository was not found"));
            if (*removed) reload();
        });
}

}  // namespace store::ui
