#include "app/command_line.hpp"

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

}  // namespace store::app
