/*
 * Maps category names to icons and display names and sorts categories for display. An icon is
 * looked up as a whole keyword first, then by the words the name contains, and ends at a generic
 * grid; both steps work on lower-cased text, so the keywords in the tables must be lower case.
 * Sorting uses the translated display name, not the ID, so the order follows the user's language.
 * The tables are constant once built, and no function depends on another having run.
 */
#include "ui/rules/category_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace store::ui {

namespace {

// Lower-cases by Unicode rules, so accented letters in translated names are covered as well. The
// length is passed because a string_view need not be terminated, and GLib's newly allocated result
// is freed after the copy.
std::string lowered(std::string_view text) {
    gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    std::string out(lower);
    g_free(lower);
    return out;
}

// The groups are written by icon for easy editing and turned round into keyword → icon on the
// first call; later calls return the same map.
const std::map<std::string, std::string, std::less<>>& categoryIcons() {
    static const auto table = [] {
        const std::pair<const char*, std::vector<const char*>> groups[] = {
            {"applications-multimedia-symbolic",
             {"audiovideo", "audio", "video", "music", "player", "recorder", "tv", "midi", "mixer", "sequencer",
              "tuner", "audiovideoediting", "discburning"}},
            {"applications-graphics-symbolic",
             {"graphics", "2dgraphics", "3dgraphics", "vectorgraphics", "rastergraphics", "photography", "viewer",
              "scanning", "ocr", "publishing", "art", "imageprocessing"}},
            {"applications-engineering-symbolic",
             {"development", "ide", "texteditor", "debugger", "guidesigner", "profiling", "revisioncontrol",
              "webdevelopment", "building", "engineering", "electronics", "robotics"}},
            {"applications-internet-symbolic",
             {"network", "webbrowser", "email", "instantmessaging", "chat", "ircclient", "feed", "news",
              "filetransfer", "p2p", "remoteaccess", "telephony", "videoconference", "dialup", "hamradio"}},
            {"applications-office-symbolic",
             {"office", "finance", "spreadsheet", "wordprocessor", "presentation", "database", "calendar",
              "contactmanagement", "projectmanagement", "chart", "flowchart", "calculator"}},
            {"applications-science-symbolic",
             {"science", "math", "astronomy", "biology", "chemistry", "physics", "geography", "geology", "geoscience",
              "datavisualization", "numericalanalysis", "medicalsoftware", "economy", "electricity",
              "computerscience", "artificialintelligence", "parallelcomputing"}},
            {"accessories-dictionary-symbolic",
             {"education", "languages", "literature", "history", "humanities", "dictionary", "spirituality"}},
            {"applications-games-symbolic",
             {"game", "actiongame", "adventuregame", "arcadegame", "boardgame", "blocksgame", "cardgame", "kidsgame",
              "logicgame", "roleplaying", "shooter", "simulation", "sportsgame", "strategygame", "emulator",
              "amusement"}},
            {"applications-system-symbolic",
             {"system", "settings", "desktopsettings", "hardwaresettings", "packagemanager", "security",
              "accessibility", "printing", "filemanager", "monitor", "filesystem"}},
            {"applications-utilities-symbolic",
             {"utility", "accessories", "clock", "archiving", "compression", "filetools", "texttools",
              "terminalemulator", "documentation"}},
        };
        std::map<std::string, std::string, std::less<>> icons;
        for (const auto& [icon, keywords] : groups) {
            // emplace keeps an existing entry, so a keyword listed under two icons would keep the
            // one from the earlier group.
            for (const char* keyword : keywords) icons.emplace(keyword, icon);
        }
        return icons;
    }();
    return table;
}

struct MainCategory {
    std::string_view id;
    const char* name;  // marked with its context, translated where shown
};

// Must stay identical to the context in the NC_ markers below. Those need a literal for the
// extraction tool and leave only the name in the table, so the lookup has to supply the context
// again.
constexpr const char* CategoryContext = "app category";
constexpr MainCategory MainCategories[] = {
    {"AudioVideo", NC_("app category", "Audio & Video")},
    {"Audio", NC_("app category", "Audio")},
    {"Video", NC_("app category", "Video")},
    {"Development", NC_("app category", "Development")},
    {"Education", NC_("app category", "Education")},
    {"Game", NC_("app category", "Games")},
    {"Graphics", NC_("app category", "Graphics")},
    {"Network", NC_("app category", "Networking")},
    {"Office", NC_("app category", "Office")},
    {"Science", NC_("app category", "Science")},
    {"Settings", NC_("app category", "Settings")},
    {"System", NC_("app category", "System")},
    {"Utility", NC_("app category", "Utilities")},
};

}  // namespace

std::string categoryDisplayName(std::string_view id) {
    for (const auto& category : MainCategories) {
        // IDs match with exact case: "Game" becomes the translated "Games", while "game" is
        // returned unchanged. The null domain means the program's default text domain.
        if (category.id == id) return g_dpgettext2(nullptr, CategoryContext, category.name);
    }
    return std::string(id);
}

std::string categoryIcon(std::string_view name) {
    std::string lower = lowered(name);
    if (auto found = categoryIcons().find(lower); found != categoryIcons().end()) return found->second;
    struct Rule {
        std::vector<const char*> words;
        const char* icon;
    };
    // The first matching rule wins, so order matters: "Game Development" contains "game" and gets
    // the games icon, and "Web Design" gets graphics through "design" before "web" is tried. Words
    // match anywhere in the name, so stems such as "productiv" and "accessor" cover several
    // endings.
    static const Rule rules[] = {
        {{"game"}, "applications-games-symbolic"},
        {{"develop", "program"}, "applications-engineering-symbolic"},
        {{"graphic", "photo", "design"}, "applications-graphics-symbolic"},
        {{"audio", "video", "music", "media"}, "applications-multimedia-symbolic"},
        {{"office", "productiv"}, "applications-office-symbolic"},
        {{"network", "internet", "web"}, "applications-internet-symbolic"},
        {{"science", "math"}, "applications-science-symbolic"},
        {{"education", "learn"}, "accessories-dictionary-symbolic"},
        {{"system", "setting"}, "applications-system-symbolic"},
        {{"util", "accessor", "tool"}, "applications-utilities-symbolic"},
    };
    for (const auto& rule : rules) {
        if (std::ranges::any_of(rule.words, [&](const char* word) { return lower.contains(word); })) return rule.icon;
    }
    return "view-grid-symbolic";
}

// Builds each sort key once and keeps it beside its category, so the translation and lower-casing
// are not repeated for every comparison.
std::vector<CategoryCount> sortCategories(std::vector<CategoryCount> categories) {
    std::vector<std::pair<std::string, CategoryCount>> keyed;
    keyed.reserve(categories.size());
    for (auto& category : categories) {
        // std::move is only a cast here: the key is computed from Name before the pair takes over
        // the category's contents.
        keyed.emplace_back(lowered(categoryDisplayName(category.Name)), std::move(category));
    }
    // Keys compare byte by byte, not by the locale's collation, so an accented first letter sorts
    // after "z". Categories with equal keys keep their incoming order.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, CategoryCount>::first);
    // The elements were moved from above, so the vector is emptied and refilled in key order.
    categories.clear();
    for (auto& [key, category] : keyed) categories.push_back(std::move(category));
    return categories;
}

}  // namespace store::ui
