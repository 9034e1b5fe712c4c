#pragma once

// The details requests an app page makes through a mock controller, which it
// makes on pool threads. The record is shared with the mock's action, so a
// request a loaded machine makes late still finds it; a test counts the
// requests it caused and waits for them before it ends.
//
//   DetailsRequests requests{*ctrl};
//   page.Show(result);
//   auto tag = requests.tagOf(0);
//   ...
//   EXPECT_TRUE(requests.waitFor(1));  // in TearDown

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "base/request_tokens.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"

namespace store::testing {

class DetailsRequests {
public:
    // The tag, ID, backend and scope of one request.
    using Request = std::tuple<RequestTokens::Token, std::string, std::string, std::string>;

    explicit DetailsRequests(MockFrontendController& ctrl) {
        ON_CALL(ctrl, GetDetails)
            .WillByDefault([record = record_](const Context&, const std::string& id, const Backend& backend,
                                              const Scope& scope) {
                std::lock_guard lock(record->mu);
                record->made.emplace_back(ReplyTag::current(), id, backend, scope);
            });
    }

    std::size_t size() const {
        std::lock_guard lock(record_->mu);
        return record_->made.size();
    }
    Request at(std::size_t i) const {
        std::lock_guard lock(record_->mu);
        return record_->made.at(i);
    }
    // Runs the main loop until n requests have been made.
    bool waitFor(std::size_t n) const {
        return runUntil([&] { return size() >= n; });
    }
    // The tag of request number i, once made.
    RequestTokens::Token tagOf(std::size_t i) const {
        EXPECT_TRUE(waitFor(i + 1));
        return std::get<0>(at(i));
    }

private:
    struct Record {
        std::mutex mu;
        std::vector<Request> made;
    };
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

}  // namespace store::testing
