/*
 * Turns settings and daemon reports into what the preferences show and turns edits back into what
 * is stored, using plain values in and out. The tables hold untranslated labels; historyChoices
 * translates its own, while interval labels are left to whoever shows them. For the sources,
 * groupBackends merges the reports, orderedBackends lays the stored priority over those groups,
 * movedOrder makes one edit, and savedOrder puts back the stored entries that display had dropped.
 * Saving the displayed order without that last step would lose the rank of a backend that is not
 * reported at the moment.
 */
#include "ui/rules/preferences_rules.hpp"

#include <glib/gi18n.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "ui/rules/scopes.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {
namespace {

struct FixedHistoryChoice {
    const char* label;
    std::int64_t days;
};

// The positive lengths must stay in falling order: historyChoices finds the place for an extra
// entry by looking for the first shorter one.
constexpr std::array<FixedHistoryChoice, 6> HistoryTable{{
    {N_("None"), -1},
    {N_("Older than 3 months"), 90},
    {N_("Older than 4 weeks"), 28},
    {N_("Older than 1 week"), 7},
    {N_("Older than 1 day"), 1},
    {N_("All time"), 0},
}};

bool hasControl(std::string_view text) {
    // The cast matters where char is signed: a byte of a UTF-8 letter such as 0xC3 would be
    // negative, count as below 0x20 and get accented names refused.
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

const std::vector<IntervalChoice>& intervalChoices() {
    static const std::vector<IntervalChoice> choices{
        {N_("Daily"), "24h"},
        {N_("Every 6 Hours"), "6h"},
        {N_("Weekly"), "168h"},
        {N_("Manually"), ""},
    };
    return choices;
}

std::optional<std::size_t> intervalIndex(std::string_view interval) {
    const auto& choices = intervalChoices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Compares contents, so the empty interval matches "Manually" and gives 3.
        if (interval == choices[i].value) return i;
    }
    return std::nullopt;
}

std::vector<HistoryChoice> historyChoices(std::int64_t stored) {
    std::vector<HistoryChoice> choices;
    // Translated on each call, as the table holds only the message keys.
    for (const auto& fixed : HistoryTable) choices.push_back({_(fixed.label), fixed.days});
    // Also ends the call for -1 and 0, so a value below 1 that gets past here is -2 or less.
    if (historyIndex(choices, stored)) return choices;
    std::string label;
    if (stored > 0) {
        // Translators: a history length in days that none of the fixed choices has.
        label = printfText(ngettext("Older than %d day", "Older than %d days", stored), static_cast<int>(stored));
    } else {
        // Translators: a stored history length that is no count of days ("-5").
        label = printfText(_("Stored value (%s)"), std::to_string(stored).c_str());
    }
    // A positive value sits among the others by length; anything else goes last.
    auto at = stored > 0
                  ? std::ranges::find_if(choices, [&](const HistoryChoice& c) { return c.days > 0 && c.days < stored; })
                  : choices.end();
    // With 14, the first positive length below it is 7, so the entry lands before "Older than 1
    // week"; 120 lands before the 90-day entry, right after "None". -5 goes after "All time". The
    // iterator is still valid because nothing is added to choices between the search and the
    // insertion.
    choices.insert(at, {std::move(label), stored});
    return choices;
}

std::optional<std::size_t> historyIndex(const std::vector<HistoryChoice>& choices, std::int64_t days) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].days == days) return i;
    }
    return std::nullopt;
}

std::string scopeLabel(std::string_view scope) {
    if (scope == "user") return C_("scope", "User");
    if (scope == "system") return C_("scope", "System");
    return std::string(scope);
}

std::vector<BackendGroup> groupBackends(const std::vector<BackendInfo>& list) {
    std::vector<BackendGroup> groups;
    for (const auto& info : list) {
        auto group = std::ranges::find(groups, info.Backend, &BackendGroup::backend);
        // Adding may move the whole vector, so group is taken anew from insert's result; the old
        // iterator could dangle.
        if (group == groups.end()) group = groups.insert(groups.end(), BackendGroup{.backend = info.Backend});
        if (std::ranges::find(group->scopes, info.Scope) == group->scopes.end()) group->scopes.push_back(info.Scope);
        if (group->version.empty()) group->version = info.Version;
        // Only ever raised: a later report of the same backend as unavailable in another scope
        // does not clear it.
        if (info.Available) group->available = true;
    }
    for (auto& group : groups) {
        // Stable, so scopes of equal rank, such as "user" and an unknown one, keep the order they
        // were reported in.
        std::ranges::stable_sort(group.scopes, {}, [](const Scope& s) { return scopeOrder(s); });
    }
    return groups;
}

std::vector<Backend> orderedBackends(const std::vector<Backend>& stored, const std::vector<BackendGroup>& groups) {
    std::vector<Backend> order;
    auto known = [&](const Backend& b) { return std::ranges::find(groups, b, &BackendGroup::backend) != groups.end(); };
    auto listed = [&](const Backend& b) { return std::ranges::find(order, b) != order.end(); };
    for (const auto& backend : stored) {
        // A backend stored twice keeps its first, higher place; one without a group is left out
        // here and comes back through savedOrder.
        if (known(backend) && !listed(backend)) order.push_back(backend);
    }
    for (const auto& group : groups) {
        if (!listed(group.backend)) order.push_back(group.backend);
    }
    return order;
}

std::optional<std::vector<Backend>> movedOrder(std::vector<Backend> order, std::size_t index, int delta) {
    // Signed arithmetic lets index 0 with delta -1 become -1, which the range check refuses;
    // unsigned it would wrap to a huge number.
    auto target = static_cast<long long>(index) + delta;
    if (index >= order.size() || target < 0 || target >= static_cast<long long>(order.size())) return std::nullopt;
    // order is the function's own copy, so the list passed in keeps its order whether or not the
    // move succeeds.
    std::swap(order[index], order[static_cast<std::size_t>(target)]);
    return order;
}

std::vector<Backend> savedOrder(const std::vector<Backend>& displayed, const std::vector<Backend>& stored) {
    std::vector<Backend> order = displayed;
    for (const auto& backend : stored) {
        if (std::ranges::find(order, backend) == order.end()) order.push_back(backend);
    }
    return order;
}

// Switching off a backend that is already listed moves it to the end: disabled nix, brew with nix
// switched off again gives brew, nix.
std::vector<Backend> withSourceEnabled(const std::vector<Backend>& disabled, const Backend& backend, bool enabled) {
    std::vector<Backend> list;
    std::ranges::copy_if(disabled, std::back_inserter(list), [&](const Backend& b) { return b != backend; });
    if (!enabled) list.push_back(backend);
    return list;
}

// The first failed check decides the message, and the name is judged before the address, so with
// both empty only the name is reported.
std::optional<std::string> repositoryProblem(std::string_view name, std::string_view url) {
    if (name.empty()) return _("Repository name is required");
    if (hasControl(name)) return _("Repository name must not contain control characters");
    if (name.starts_with('-')) return _("Repository name must not start with \"-\"");
    if (url.empty()) return _("Repository address is required");
    if (hasControl(url)) return _("Repository address must not contain control characters");
    if (url.starts_with('-')) return _("Repository address must not start with \"-\"");
    return std::nullopt;
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return "";
    // A first non-space character guarantees a last one, so the second search cannot fail: " ab "
    // has them at 1 and 2, which gives length 2.
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

}  // namespace store::ui
