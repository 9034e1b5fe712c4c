/*
 * Builds Controllers over three lenient mock daemon clients, a strict mock presenter and a logger
 * whose lines land in a vector. A test sets its expectations on these shared mocks first and then
 * calls make(), since a controller may already call them while it is constructed. Each controller
 * a test makes gets the same mocks, so expectations left from one carry over to the next unless
 * they are cleared.
 */
#pragma once

// A Controller over mock daemons and a strict mock presenter.

#include <gtest/gtest.h>

#include "core/controller.hpp"
#include "mocks.hpp"

namespace store::testing {

using ::testing::NiceMock;
using ::testing::StrictMock;

struct ControllerFixture : ::testing::Test {
    std::shared_ptr<NiceMock<MockStoreClient>> system = std::make_shared<NiceMock<MockStoreClient>>();
    std::shared_ptr<NiceMock<MockStoreClient>> user = std::make_shared<NiceMock<MockStoreClient>>();
    std::shared_ptr<NiceMock<MockOSClient>> os = std::make_shared<NiceMock<MockOSClient>>();
    std::shared_ptr<StrictMock<MockPresenter>> presenter = std::make_shared<StrictMock<MockPresenter>>();
    std::vector<std::string> logLines;
    // The sink writes into this fixture's logLines, so the logger must not be used after the
    // fixture is gone.
    std::shared_ptr<Logger> logger =
        std::make_shared<Logger>(LogLevel::Debug, [this](std::string_view line) { logLines.emplace_back(line); });
    Context ctx = Context::background();
    FanOutLimits limits{};

    ControllerFixture() {
        // Every start is told; the tests of starts say what they expect of it.
        EXPECT_CALL(*presenter, OperationStarted).Times(::testing::AnyNumber());
    }

    struct Present {
        bool system = true;
        bool user = true;
        bool os = true;
    };
    // A daemon marked absent is passed as null: make({.user = false}) gives a controller with
    // system and os only.
    std::unique_ptr<Controller> make(Present present) {
        return std::make_unique<Controller>(present.system ? system : nullptr, present.user ? user : nullptr,
                                            present.os ? os : nullptr, nullptr, presenter, logger, limits);
    }
    std::unique_ptr<Controller> make() { return make(Present{}); }
};

inline SearchResult hit(std::string id, std::string backend, std::string name = "", bool installed = false) {
    SearchResult r;
    r.ID = std::move(id);
    r.Backend = std::move(backend);
    r.Name = std::move(name);
    r.Installed = installed;
    return r;
}

// "id/backend" of each hit, for comparing orders.
inline std::vector<std::string> keysOf(const std::vector<SearchResult>& hits) {
    std::vector<std::string> keys;
    for (const auto& h : hits) keys.push_back(h.ID + "/" + h.Backend);
    return keys;
}

}  // namespace store::testing
