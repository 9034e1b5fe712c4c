/*
 * Splits description text into runs in a single walk. splitDescription cuts at each "**" and flips
 * between bold and plain; plain pieces go on to splitPlain, which separates links with nextURL and
 * urlLen. Addresses inside bold text therefore stay bold text.
 */
#include "ui/rules/description_rules.hpp"

namespace store::ui {

std::ptrdiff_t nextURL(std::string_view text) {
    // One pass for both schemes: looking for each apart would rescan the
    // text behind every link when only one of them occurs.
    for (std::size_t at = text.find("http"); at != std::string_view::npos; at = text.find("http", at + 1)) {
        std::string_view rest = text.substr(at + 4);
        if (rest.starts_with("://") || rest.starts_with("s://")) return static_cast<std::ptrdiff_t>(at);
    }
    return -1;
}

std::size_t urlLen(std::string_view text) {
    std::size_t end = text.find_first_of("\t\n\r ");
    return end == std::string_view::npos ? text.size() : end;
}

namespace {

// Joins adjacent plain text: "a****b" gives one run "ab", not two.
void appendPlain(std::vector<DescriptionRun>& runs, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().kind == DescriptionRun::Kind::Plain) {
        runs.back().text += text;
    } else {
        runs.push_back({DescriptionRun::Kind::Plain, std::string(text)});
    }
}

void splitPlain(std::vector<DescriptionRun>& runs, std::string_view piece) {
    while (!piece.empty()) {
        std::ptrdiff_t found = nextURL(piece);
        if (found < 0) {
            appendPlain(runs, piece);
            return;
        }
        auto at = static_cast<std::size_t>(found);
        appendPlain(runs, piece.substr(0, at));
        std::string_view url = piece.substr(at, urlLen(piece.substr(at)));
        std::size_t kept = url.find_last_not_of(").,!?");
        url = url.substr(0, kept + 1);  // never empty: it starts with "http"
        runs.push_back({DescriptionRun::Kind::Link, std::string(url)});
        piece.remove_prefix(at + url.size());
    }
}

}  // namespace

std::vector<DescriptionRun> splitDescription(std::string_view text) {
    std::vector<DescriptionRun> runs;
    bool bold = false;
    while (true) {
        std::size_t marker = text.find("**");
        // Without a marker the length is npos, which takes all the remaining text.
        std::string_view piece = text.substr(0, marker);
        if (bold && !piece.empty()) {
            runs.push_back({DescriptionRun::Kind::Bold, std::string(piece)});
        } else if (!bold) {
            splitPlain(runs, piece);
        }
        if (marker == std::string_view::npos) break;
        text.remove_prefix(marker + 2);
        bold = !bold;
    }
    return runs;
}

}  // namespace store::ui
