/*
 * Queues each arriving call and writes it as a JSON line once it and the calls before it are
 * answered. arrived() hands out a ticket, the call's running number; answered() turns it back into
 * a queue position by subtracting first_. writeAnswered() then drains answered calls from the
 * front and moves first_ along with them.
 */
#include "demod/call_log.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <format>

namespace store::demod {
namespace {

using Json = nlohmann::ordered_json;

// Arguments a test may see only as set or not: the AppImage token.
bool isSecret(std::string_view member, std::size_t index) {
    return member == "SetAppImageGitHubToken" && index == 0;
}

Json argument(GVariant* value) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return g_variant_get_string(value, nullptr);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return g_variant_get_boolean(value) != FALSE;
    // Other types are kept as GVariant text without type annotations; the printed string is
    // allocated, so it is freed after the copy.
    gchar* text = g_variant_print(value, FALSE);
    Json printed = text;
    g_free(text);
    return printed;
}

Json arguments(std::string_view member, GVariant* parameters) {
    Json args = Json::array();
    for (std::size_t i = 0; parameters != nullptr && i < g_variant_n_children(parameters); ++i) {
        GVariant* value = g_variant_get_child_value(parameters, i);
        // Tested before argument() sees the value, so the secret's text never enters the entry.
        if (isSecret(member, i)) {
            const char* text =
                g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
            args.push_back(*text == '\0' ? "empty" : "set");
        } else {
            args.push_back(argument(value));
        }
        g_variant_unref(value);
    }
    return args;
}

}  // namespace

Result<std::unique_ptr<CallLog>> CallLog::open(const std::string& file, std::shared_ptr<Logger> logger) {
    std::FILE* stream = g_fopen(file.c_str(), "a");
    if (stream == nullptr) return fail(std::format("call log {}: {}", file, std::strerror(errno)));
    return std::unique_ptr<CallLog>(new CallLog(stream, file, std::move(logger)));
}

CallLog::~CallLog() {
    for (auto& entry : pending_) {
        // writeAnswered() stops at the first call without an outcome, so a gap would lose the
        // calls behind it.
        if (!entry.outcome) entry.outcome = "unanswered";
    }
    writeAnswered();
    std::fclose(file_);
}

CallLog::Ticket CallLog::arrived(std::string_view path, std::string_view interface, std::string_view member,
                                 GVariant* parameters) {
    Json call = {{"path", path}, {"interface", interface}, {"member", member}};
    call["args"] = arguments(member, parameters);
    pending_.push_back(Entry{.call = std::move(call)});
    // With first_ at 5 and two calls pending, the new one makes three and gets 5 + 3 - 1 = 7.
    return first_ + pending_.size() - 1;
}

void CallLog::answered(Ticket ticket, std::string_view outcome) {
    // Tickets are unsigned, so ticket - first_ would wrap for a line already written; the first
    // test rules that out.
    if (ticket < first_ || ticket - first_ >= pending_.size()) return;
    pending_[ticket - first_].outcome = std::string(outcome);
    writeAnswered();
}

void CallLog::writeAnswered() {
    while (!pending_.empty() && pending_.front().outcome) {
        write(pending_.front());
        pending_.pop_front();
        ++first_;
    }
}

void CallLog::write(const Entry& entry) {
    Json line = entry.call;
    line["outcome"] = *entry.outcome;
    // Invalid UTF-8 is replaced here, where the default handler would throw.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    // Flushed per line so that a test can read it while the daemon runs.
    if (std::fputs(text.c_str(), file_) == EOF || std::fflush(file_) != 0) {
        logger_->warn("call log not written", {{"file", name_}, {"error", std::strerror(errno)}});
    }
}

}  // namespace store::demod
