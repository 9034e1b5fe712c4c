// The backend subpage and its repositories; its settings section is in
// source_subpage_policies.cpp.

#include "ui/preferences/source_subpage.hpp"

#include <glib/gi18n.h>

#include "base/quote.hpp"
#include "base/signal.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/widget_owned.hpp"

namespace store::ui {
namespace {

constexpr int PageSpacing = 24;
constexpr int PageMargin = 18;
constexpr int ClampWidth = 700;

}  // namespace

// Builds the page, hands this object over to it and starts the first load. The returned pointer is
// borrowed: it is valid only as long as the page widget lives.
SourceSubpage* SourceSubpage::open(PageHost& host, std::shared_ptr<PreferencesState> state,
                                   AdwPreferencesDialog* dialog, const Backend& backend, const Scope& scope) {
    auto* self = new SourceSubpage(host, std::move(state), backend, scope);
    GtkWidget* page = self->build();
    // From here on the page owns the object, so nothing else may delete it.
    ownByWidget(page, std::unique_ptr<SourceSubpage>(self));
    adw_preferences_dialog_push_subpage(dialog, ADW_NAVIGATION_PAGE(page));
    // Translators: %s is a backend ("flatpak").
    gtk_label_set_text(self->reposEmpty_, printfText(_("Fetching %s repositories..."), backend.c_str()).c_str());
    // The label stands in for the list until showRepositories gets an answer.
    gtk_widget_set_visible(GTK_WIDGET(self->reposEmpty_), TRUE);
    gtk_widget_set_visible(GTK_WIDGET(self->reposList_), FALSE);
    // Both calls come after build, which creates the widgets that their results are shown in.
    self->renderSettings();
    self->reloadRepos();
    return self;
}

SourceSubpage::SourceSubpage(PageHost& host, std::shared_ptr<PreferencesState> state, Backend backend, Scope scope)
    : host_(host), state_(std::move(state)), backend_(std::move(backend)), scope_(std::move(scope)) {
    // Subscribes to replies for tokens drawn from repoLoads_; the watch on alive_ ties the
    // subscription to this object's life.
    host_.replies().add(repoLoads_, *this, alive_.watch());
}

SourceSubpage::~SourceSubpage() {
    // Runs while the members are still intact, and only if a callback was set.
    if (gone_) gone_();
}

GtkWidget* SourceSubpage::build() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, PageSpacing);
    setMargins(box, PageMargin);
    gtk_box_append(GTK_BOX(box), buildSettingsSection());
    gtk_box_append(GTK_BOX(box), buildReposSection());
    // Inside the dialog: its header bar is not the window's to adapt.
    return GTK_WIDGET(navigationPage(factLine(backend_, scopeLabel(scope_)), scrolledColumn(box, ClampWidth), nullptr));
}

GtkWidget* SourceSubpage::buildSettingsSection() {
    settingsSection_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_append(GTK_BOX(settingsSection_), textLabel(_("Settings"), {.classes = {"heading"}}));
    // A list box, so that the rows are drawn as one card.
    settingsBody_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(settingsBody_), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(settingsBody_, "boxed-list");
    gtk_box_append(GTK_BOX(settingsSection_), settingsBody_);
    // Starts hidden, so that the heading does not stand above an empty list.
    gtk_widget_set_visible(settingsSection_, FALSE);
    return settingsSection_;
}

GtkWidget* SourceSubpage::buildReposSection() {
    GtkWidget* section = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* heading = textLabel(_("Repositories"), {.classes = {"heading"}});
    gtk_widget_set_hexpand(heading, TRUE);
    gtk_box_append(GTK_BOX(header), heading);
    GtkWidget* add = flatIconButton("list-add-symbolic", _("Add Repository"));
    // Capturing this is sound because the button sits inside the page that owns the object.
    connectSignal(add, "clicked", [this](GtkButton*) { promptAddRepository(); });
    gtk_box_append(GTK_BOX(header), add);
    gtk_box_append(GTK_BOX(section), header);

    reposList_ = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(reposList_, GTK_SELECTION_NONE);
    gtk_widget_add_css_class(GTK_WIDGET(reposList_), "boxed-list");
    gtk_box_append(GTK_BOX(section), GTK_WIDGET(reposList_));

    // The label and the list take turns: whoever shows one hides the other. Here the label is
    // hidden too, and open then shows it with the fetching text.
    reposEmpty_ = GTK_LABEL(textLabel("", {.classes = {"dim-label"}, .wrap = true}));
    gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), FALSE);
    gtk_box_append(GTK_BOX(section), GTK_WIDGET(reposEmpty_));
    return section;
}

GtkWidget* SourceSubpage::buildRepoRow(const Repository& repository) {
    GtkWidget* row = gtk_list_box_row_new();
    // A click on the row itself does nothing; only the button in it acts.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(box, 12, 12, 8, 8);

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_box_append(GTK_BOX(text), textLabel(repository.Name, {.classes = {"heading"}}));
    if (!repository.URL.empty()) {
        GtkWidget* address = textLabel(repository.URL, {.classes = {"dim-label", "caption"}});
        // Lets the address be marked and copied.
        gtk_label_set_selectable(GTK_LABEL(address), TRUE);
        gtk_box_append(GTK_BOX(text), address);
    }
    gtk_box_append(GTK_BOX(text),
                   textLabel(repository.Enabled ? _("enabled") : _("disabled"), {.classes = {"dim-label", "caption"}}));
    gtk_box_append(GTK_BOX(box), text);

    GtkWidget* remove = flatIconButton("user-trash-symbolic", _("Remove Repository"));
    // The handler keeps a copy of the repository, because the list it came from belongs to the
    // reply and is gone by the time of a click.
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
    // The first entry speaks for the whole list. On a "user" subpage a list that starts with a
    // "system" entry is dropped and the rows on screen stay. An empty list has no scope to
    // compare, so it is accepted on token and backend alone.
    if (!list.empty() && list.front().Scope != scope_) return;
    // Cleared for both outcomes below, so a reload replaces the old rows instead of adding to
    // them.
    removeChildren(reposList_);
    if (list.empty()) {
        // Translators: %s is a backend ("flatpak").
        gtk_label_set_text(reposEmpty_, printfText(_("%s has no configured repositories."), backend_.c_str()).c_str());
        gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), TRUE);
        gtk_widget_set_visible(GTK_WIDGET(reposList_), FALSE);
        return;
    }
    for (const auto& repository : list) gtk_list_box_append(reposList_, buildRepoRow(repository));
    gtk_widget_set_visible(GTK_WIDGET(reposEmpty_), FALSE);
    gtk_widget_set_visible(GTK_WIDGET(reposList_), TRUE);
}

// Asks for the list again, at opening and after each change that took effect. The answer does not
// come back through this call but through showRepositories, which is why the completion callback
// is empty.
void SourceSubpage::reloadRepos() {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // Drawing a new token makes the earlier ones stale. If two changes trigger two reloads, the
    // first answer fails isCurrent when it arrives after the second request, and only the second
    // is drawn.
    auto token = repoLoads_.next();
    runInBackground(
        alive_,
        [ctrl, backend = backend_, scope = scope_, token] {
            // A named local, so the tag lasts for the whole ListRepositories call and its reply
            // can be matched to the token. The worker uses copies of backend and scope and never
            // touches this object.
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

    ask(GTK_WIDGET(host_.gtkWindow()),
        {.heading = _("Add Repository"),
         // Translators: %s is a backend ("flatpak").
         .body = printfText(_("Add a repository to %s."), backend_.c_str()),
         .extraChild = list,
         .response = "add",
         .answer = _("Add"),
         .appearance = ADW_RESPONSE_SUGGESTED,
         .answerIsDefault = true},
        alive_.guard([this, name, url] {
            // Both fields are trimmed before the check, so a name made of spaces is judged as
            // empty, and " main " is added as "main".
            std::string repoName = trimmed(gtk_editable_get_text(GTK_EDITABLE(name)));
            std::string repoURL = trimmed(gtk_editable_get_text(GTK_EDITABLE(url)));
            // A problem ends the attempt with a toast, before anything is queued.
            if (auto problem = repositoryProblem(repoName, repoURL)) {
                host_.toast(*problem);
                return;
            }
            doAddRepository(repoName, repoURL);
        }));
}

// Queues the addition behind earlier preference writes, so it takes effect in the order the
// changes were made.
void SourceSubpage::doAddRepository(const std::string& name, const std::string& url) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // The reply captures the host instead of this, because the subpage may be popped before the
    // queue reaches the job. The toast then still appears, since it depends on the host's life,
    // while the guarded reload does nothing.
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, backend = backend_, scope = scope_, name, url] {
            return ctrl->AddRepository(Context::background(), backend, scope, name, url);
        },
        [&host, reload = alive_.guard([this] { reloadRepos(); })](Result<bool> added) mutable {
            // There are three outcomes: an error, true for an addition, and false for a repository
            // that was already there. False leaves the list on screen correct, so only true
            // reloads it.
            if (!added) {
                toastFailure(host, _("Could not add repository: %s"), added.error());
                return;
            }
            host.toast(*added ? _("Repository added") : _("Nothing changed: the repository is already there"));
            if (*added) reload();
        });
}

void SourceSubpage::confirmRemoveRepository(const Repository& repository) {
    // Translators: %1$s is the repository's name in quotes, %2$s the backend it belongs to ("flatpak").
    std::string body = printfText(_("%1$s will be removed from %2$s."), quoteText(repository.Name).c_str(),
                                  backend_.c_str());
    // Unlike the question for adding, this one does not ask for its answer to be the default,
    // since it removes something.
    Question question{.heading = _("Remove Repository?"),
                      .body = body,
                      .response = "remove",
                      .answer = _("Remove"),
                      .appearance = ADW_RESPONSE_DESTRUCTIVE};
    // Only the ID is carried on, as a copy, so a reload that rebuilds the rows while the question
    // is open does not affect it. The name serves for display alone.
    ask(GTK_WIDGET(host_.gtkWindow()), question, alive_.guard([this, id = repository.ID] { doRemoveRepository(id); }));
}

// Follows the same path as doAddRepository: queued with the other writes, reported through the
// host, and reloaded only while the subpage lives.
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
                toastFailure(host, _("Could not remove repository: %s"), removed.error());
                return;
            }
            // False means that no repository was found under that ID; it is reported as no change,
            // not as a failure, and the list is not fetched again.
            host.toast(*removed ? _("Repository removed") : _("Nothing changed: the repository was not found"));
            if (*removed) reload();
        });
}

}  // namespace store::ui
