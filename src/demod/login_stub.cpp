/*
 * Keeps the requests as one JSON array: each call reads the whole file, appends an object and
 * writes the whole array back, so nothing is held in memory between calls.
 */
#include "demod/login_stub.hpp"

#include <glib.h>

#include <chrono>
#include <format>
#include <nlohmann/json.hpp>

#include "demod/files.hpp"

namespace store::demod {

LoginStub::LoginStub(std::string recordFile, std::shared_ptr<Logger> logger)
    : recordFile_(std::move(recordFile)), logger_(std::move(logger)) {}

Status LoginStub::Reboot(bool interactive) {
    logger_->info("reboot requested; recorded, not rebooting", {{"interactive", interactive}});
    auto requests = nlohmann::ordered_json::array();
    if (g_file_test(recordFile_.c_str(), G_FILE_TEST_EXISTS)) {
        auto text = readTextFile(recordFile_);
        // Parsing without exceptions yields a discarded value for bad JSON, and a failed read
        // yields null. Neither is an array, so both end in the warning and a new list.
        auto earlier = text ? nlohmann::ordered_json::parse(*text, nullptr, false) : nlohmann::ordered_json();
        if (earlier.is_array()) {
            requests = std::move(earlier);
        } else {
            logger_->warn("reboot record unreadable, starting it afresh", {{"file", recordFile_}});
        }
    }
    // Whole seconds keep %T from printing a fraction.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    requests.push_back({{"interactive", interactive}, {"requested_at", std::format("{:%FT%TZ}", now)}});
    auto written = writeFileAtomically(recordFile_, requests.dump(2) + "\n");
    if (!written) return std::unexpected(Error::wrap("record the reboot request", written.error()));
    return {};
}

}  // namespace store::demod
