#include "app/command_line.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <format>

#include "config.hpp"
#include "ui/rules/flatpakref_source.hpp"

namespace store::app {

namespace {

// The text after prefix when arg starts with it.
std::optional<std::string> valueAfter(const std::string& arg, std::string_view prefix) {
    if (!arg.starts_with(prefix)) return std::nullopt;
    return arg.substr(prefix.size());
}

}  // namespace

std::optional<Target> parseTarget(const std::vector<std::string>& args) {
    Target target;
    for (const auto& arg : args) {
        if (auto v = valueAfter(arg, "--details=")) {
            target.appID = *v;
        } else if (auto v = valueAfter(arg, "--backend=")) {
            target.backend = *v;
        } else if (auto v = valueAfter(arg, "--scope=")) {
            target.scope = *v;
        }
    }
    if (target.appID.empty()) return std::nullopt;
    return target;
}

std::string parseFlatpakrefSource(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (auto source = ui::flatpakrefSourceOf(arg)) return *source;
    }
    return "";
}

LocalRequest localRequest(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h" || arg == "-?") return LocalRequest::Help;
        if (arg == "--version") return LocalRequest::Version;
    }
    return LocalRequest::None;
}

std::string helpText(const std::string& programName) {
    // Only described here: the arguments themselves are read by the parsers
    // above, in the running instance, exactly as given.
    static const GOptionEntry entries[] = {
        {"details", 0, 0, G_OPTION_ARG_STRING, nullptr, N_("Open the page of the app with this ID"), N_("ID")},
        {"backend", 0, 0, G_OPTION_ARG_STRING, nullptr, N_("With --details, the backend the app comes from"),
         N_("BACKEND")},
        {"scope", 0, 0, G_OPTION_ARG_STRING, nullptr, N_("With --details, where the app is installed: system or user"),
         N_("SCOPE")},
        {"version", 0, 0, G_OPTION_ARG_NONE, nullptr, N_("Show the version and quit"), nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    g_set_prgname(programName.c_str());
    // GLib translates the usage line, the summary and the descriptions
    // through the domain when it writes the help.
    // Translators: the arguments of the usage line: a .flatpakref file or a flatpak+https address.
    GOptionContext* context = g_option_context_new(N_("[FILE.flatpakref | flatpak+https://ADDRESS]"));
    g_option_context_set_translation_domain(context, STORE_GETTEXT_PACKAGE);
    g_option_context_add_main_entries(context, entries, STORE_GETTEXT_PACKAGE);
    g_option_context_set_summary(context, N_("Browse, install and update software. A .flatpakref file or address "
                                             "asks to install what it names."));
    gchar* help = g_option_context_get_help(context, TRUE, nullptr);
    std::string text = help;
    g_free(help);
    g_option_context_free(context);
    return text;
}

std::string versionText(const std::string& programName) {
    return std::format("{} {}\n", programName, STORE_VERSION);
}

}  // namespace store::app
