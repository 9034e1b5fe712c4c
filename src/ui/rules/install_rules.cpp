/*
 * Turns a search hit into the entries of an install menu, and keeps the hit in step with the
 * operations run on it. Choices are built from the hit's sources after repeated reports are
 * merged, then spread over the scopes their backend allows. A finished operation rewrites the
 * sources' installed marks and scopes, and the scope, version and uninstall lookups read those
 * marks back, taking the first installed source. The functions share no state: each works on the
 * hit it is given.
 */
#include "ui/rules/install_rules.hpp"

#include <glib/gi18n.h>

#include <algorithm>
#include <map>

#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

// The sources to offer: both daemons may report one package (once per
// scope), and its choices already cover every scope, so it is offered once,
// marked installed when any report says so.
std::vector<SearchSource> sourcesOf(const SearchResult& result) {
    // A hit without a source list stands in as its own single source, so callers get at least one.
    if (result.Sources.empty()) {
        return {SearchSource{.Backend = result.Backend, .Ref = result.ID, .Version = result.Version}};
    }
    // Scope is left out of the comparison, so a user and a system report of one ref and remote
    // merge. The first report fixes the position; an installed one replaces the whole record
    // there, bringing its own scope and version.
    std::vector<SearchSource> sources;
    for (const SearchSource& source : result.Sources) {
        auto same = std::ranges::find_if(sources, [&](const SearchSource& s) {
            return s.Backend == source.Backend && s.Ref == source.Ref && s.Source == source.Source;
        });
        if (same == sources.end()) {
            sources.push_back(source);
        } else if (source.Installed && !same->Installed) {
            *same = source;
        }
    }
    return sources;
}

std::vector<std::string> scopesFor(const Backend& backend, bool escalate) {
    std::vector<std::string> scopes = backendScopes(backend);
    if (escalate) return scopes;
    // A backend with "user" and "system" gives "user" alone; one with just "system" keeps it, so
    // the menu is not left empty.
    std::vector<std::string> user;
    std::ranges::copy_if(scopes, std::back_inserter(user), [](const std::string& s) { return s == "user"; });
    return user.empty() ? scopes : user;
}

// The text that tells apart sources of one backend: the ref when refs differ,
// else the remote when remotes differ, else the ref.
std::string sourceDiscriminator(const SearchSource& source, const std::vector<SearchSource>& sameBackend) {
    // Takes a pointer to member, so one test serves both fields. The source is itself in the
    // group, which does no harm as it equals itself.
    auto differs = [&](auto field) {
        return std::ranges::any_of(sameBackend, [&](const SearchSource& s) { return s.*field != source.*field; });
    };
    if (differs(&SearchSource::Ref)) return source.Ref;
    if (differs(&SearchSource::Source)) return source.Source;
    return source.Ref;
}

std::string scopeInstallLabel(const Scope& scope) {
    // Any scope other than "system" reads as the user's own.
    return scope == "system" ? _("Install for all users") : _("Install for me");
}

bool sameSource(const SearchSource& source, const OperationView& op) {
    // The scope is not compared here; a removal checks it separately.
    return source.Backend == op.Backend && source.Ref == op.PackageID;
}

// A search hit and a listed hit name these members alike.
template <class Hit>
bool refersTo(const Hit& hit, const OperationView& op) {
    // An update of everything has no package ID; without this test it would match a hit or source
    // whose own ID is empty.
    if (op.PackageID.empty()) return false;
    return op.PackageID == hit.ID ||
           std::ranges::any_of(hit.Sources, [&](const SearchSource& s) { return s.Ref == op.PackageID; });
}

}  // namespace

std::vector<InstallChoice> installChoicesFor(const SearchResult& result, bool escalate) {
    std::vector<SearchSource> sources = sourcesOf(result);
    std::map<Backend, std::vector<SearchSource>> byBackend;
    // The groups serve the labels alone. The loop below walks the sources themselves, since the
    // map would order the choices by backend.
    for (const SearchSource& source : sources) byBackend[source.Backend].push_back(source);

    std::vector<InstallChoice> choices;
    for (const SearchSource& source : sources) {
        const auto& group = byBackend[source.Backend];
        for (const std::string& scope : scopesFor(source.Backend, escalate)) {
            std::string label;
            if (sources.size() == 1) {
                label = scopeInstallLabel(scope);
            } else {
                // Two flatpak refs beside one apt package: the flatpak labels carry their ref, the
                // apt label just backend and audience. A source told apart by its remote but
                // naming none gives an empty text, which is dropped as well.
                std::string discriminator = group.size() > 1 ? sourceDiscriminator(source, group) : "";
                label = discriminator.empty() ? factLine(source.Backend, scopeAudience(scope))
                                              : factLine(source.Backend, discriminator, scopeAudience(scope));
            }
            // Translators: an install choice that is installed already; %s is the choice.
            if (source.Installed) label = printfText(_("✓ %s"), label.c_str());
            // The mark belongs to the source, so the choices for each of its scopes carry it.
            choices.push_back({.src = source, .scope = scope, .label = label, .installed = source.Installed});
        }
    }
    return choices;
}

SearchResult promoteInstalled(SearchResult result) {
    auto installed = std::ranges::find_if(result.Sources, &SearchSource::Installed);
    if (installed == result.Sources.end()) return result;
    // Moves the installed source to the front and keeps the others in order: A, B, C with C
    // installed becomes C, A, B. The reference below must be taken after this, as the elements
    // change places.
    std::rotate(result.Sources.begin(), installed, installed + 1);
    const SearchSource& first = result.Sources.front();
    result.Backend = first.Backend;
    result.Version = first.Version;
    result.ID = first.Ref;
    result.AppID = first.Ref;
    return result;
}

bool opRefersToResult(const SearchResult& result, const OperationView& op) {
    return refersTo(result, op);
}

bool opRefersToResult(const ListedHit& hit, const OperationView& op) {
    return refersTo(hit, op);
}

std::pair<SearchResult, bool> resultAfterOp(SearchResult result, const OperationView& op) {
    if (!opRefersToResult(result, op)) return {std::move(result), false};
    // An operation still running, failed or cancelled returns true with the hit as it was.
    if (op.State != "completed") return {std::move(result), true};
    if (op.Type == "install") {
        result.Installed = true;
        auto match = std::ranges::find_if(result.Sources, [&](const SearchSource& s) { return sameSource(s, op); });
        if (match != result.Sources.end()) {
            std::rotate(result.Sources.begin(), match, match + 1);
        } else {
            // The source the install choice was made of: the page must know
            // where the app now is, for its removal and its add-ons.
            result.Sources.insert(result.Sources.begin(),
                                  SearchSource{.Backend = op.Backend, .Ref = op.PackageID, .Version = result.Version});
        }
        // Both branches above leave the operation's source at the front, so these marks must come
        // after them.
        result.Sources.front().Installed = true;
        result.Sources.front().Scope = op.Scope;
    } else if (op.Type == "uninstall") {
        // A source that names no scope counts as removed whichever scope the operation had.
        auto removed = [&](const SearchSource& s) {
            return sameSource(s, op) && (s.Scope.empty() || s.Scope == op.Scope);
        };
        // A removal the sources cannot place (the hit's own ID) clears them all.
        bool placed = std::ranges::any_of(result.Sources, [&](const SearchSource& s) { return sameSource(s, op); });
        // With one ref installed for "user" and "system", a removal from "user" unmarks the first
        // and leaves the second. A removal from a scope no source names still counts as placed, so
        // it clears nothing.
        for (SearchSource& source : result.Sources) {
            if (!placed || removed(source)) source.Installed = false;
        }
        // The page offers the install choices again; a source still
        // installed elsewhere is marked there.
        result.Installed = false;
    }
    return {std::move(result), true};
}

Scope installedScope(const SearchResult& result) {
    auto installed = std::ranges::find_if(result.Sources, &SearchSource::Installed);
    if (installed != result.Sources.end() && !installed->Scope.empty()) return installed->Scope;
    // An installed source without a scope still decides the backend, which may differ from the
    // hit's own. The backend must list at least one scope, as front() needs an element.
    const Backend& backend = installed != result.Sources.end() ? installed->Backend : result.Backend;
    return backendScopes(backend).front();
}

std::string installedVersion(const SearchResult& result) {
    // After one of two copies is removed a source may still be marked, so the hit's own flag is
    // asked first.
    if (!result.Installed) return "";
    auto installed = std::ranges::find_if(result.Sources, &SearchSource::Installed);
    return installed != result.Sources.end() ? installed->Version : "";
}

UninstallTarget uninstallTarget(const SearchResult& result) {
    auto installed = std::ranges::find_if(result.Sources, &SearchSource::Installed);
    // installedScope repeats the same search, so the ref, backend and scope describe one source.
    if (installed != result.Sources.end()) return {installed->Ref, installed->Backend, installedScope(result)};
    auto [id, backend] = appPageTarget(result);
    return {id, backend, backendScopes(backend).front()};
}

std::string percentText(const char* format, double progress) {
    // The cast drops the fraction, so 0.999 gives 99 and 100 waits for 1.0. The format must take
    // exactly one int, and a literal percent sign in it is written "%%".
    gchar* text = g_strdup_printf(format, static_cast<int>(progress * 100));
    std::string label = text;
    g_free(text);
    return label;
}

}  // namespace store::ui
