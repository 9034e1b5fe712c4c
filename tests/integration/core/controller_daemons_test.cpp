// The Controller over real clients and two reference daemons on private buses.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <optional>

#include "core/controller.hpp"
#include "core/daemon_clients.hpp"
#include "support/demod_process.hpp"
#include "core/null_presenter.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;

// Records what reaches the window, from any thread.
class RecordingPresenter : public NullPresenter {
public:
    void OperationProgress(OperationView view) override {
        record([&] { progress.push_back(std::move(view)); });
    }
    void OperationCompleted(OperationView view) override {
        record([&] { completed.push_back(std::move(view)); });
    }
    void ShowSearchResults(std::vector<SearchResult> results) override {
        record([&] { searchResults = std::move(results); });
    }

    // Waits until ready() holds (checked under the lock) or 20 s pass.
    bool waitUntil(const std::function<bool()>& ready) {
        std::unique_lock lock(mu);
        // Returns the last result of ready, so false means the time ran out. ready runs with mu
        // held and must not lock it again.
        return cv.wait_for(lock, 20s, ready);
    }

    // Guards the fields below. It is public because tests read them directly while an operation
    // may still be reporting.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<OperationView> progress;
    std::vector<OperationView> completed;
    // Empty until the first answer, which tells "no answer yet" from "an answer without hits".
    std::optional<std::vector<SearchResult>> searchResults;

private:
    // The change is made under the lock and then every waiter is woken to check its own condition
    // again.
    void record(const std::function<void()>& change) {
        std::lock_guard guard(mu);
        change();
        cv.notify_all();
    }
};

// The buses are shared by the whole suite, while each test gets its own daemons, state directory,
// presenter and controller. A test calls start() itself because the daemon arguments differ from
// test to test.
struct ControllerWithDaemons : ::testing::Test {
    static inline std::optional<PrivateBus> session;
    static inline std::optional<PrivateBus> system;

    // The clients share one connection per bus for the whole program, so the
    // buses must exist before the first client and outlive the last.
    static void SetUpTestSuite() {
        session.emplace(*PrivateBus::start(PrivateBus::Kind::Session));
        system.emplace(*PrivateBus::start(PrivateBus::Kind::System));
    }

    // Declared first and so destroyed last: the directory outlasts the daemons that keep their
    // state and logs in it.
    TempDir state = *TempDir::create();
    std::vector<DemodProcess> daemons;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::unique_ptr<Controller> controller;

    void start(const std::vector<std::string>& extraArgs) {
        // Each role has its own directory and log, for example "user" and "user.log", so the two
        // daemons share no state.
        for (const char* role : {"system", "user"}) {
            auto daemon = DemodProcess::start({.role = role,
                                               .stateDir = state.path() + "/" + role,
                                               .logFile = state.path() + "/" + role + ".log",
                                               .extraArgs = extraArgs});
            ASSERT_TRUE(daemon) << daemon.error().text();
            daemons.push_back(std::move(*daemon));
        }
        // Created only after both daemons have started, so the clients find them on the buses.
        controller = std::make_unique<Controller>(asStoreClient(*NewSystemClient()), asStoreClient(*NewUserClient()),
                                                  nullptr, nullptr, presenter, std::make_shared<Logger>(LogLevel::Error));
    }
    void TearDown() override {
        // The controller goes first, so that no client is still talking to a daemon being stopped.
        // It is null if start() failed early.
        if (controller) (void)controller->Close();
        controller.reset();
        // EXPECT goes on after a failure, so the remaining daemons are still stopped.
        for (auto& daemon : daemons) EXPECT_EQ(daemon.stop(), 0);
    }
};

TEST_F(ControllerWithDaemons, SearchMergesBothDaemonsHits) {
    start({});
    controller->Search(Context::background().withTimeout(10s), {.Text = "a"});
    // Read without waiting: the test relies on Search handing over its results before it returns.
    ASSERT_TRUE(presenter->searchResults);
    const auto& hits = *presenter->searchResults;
    ASSERT_FALSE(hits.empty());
    bool fromSystem = false, fromUser = false;
    for (size_t i = 0; i < hits.size(); ++i) {
        for (const auto& source : hits[i].Sources) {
            fromSystem |= source.Scope == "system";
            fromUser |= source.Scope == "user";
        }
        if (i > 0) {
            // A strict less-than on ID and backend checks order and uniqueness together, since two
            // equal neighbours fail it. A package both daemons offer must therefore be one hit
            // with several Sources.
            EXPECT_LT(std::tie(hits[i - 1].ID, hits[i - 1].Backend), std::tie(hits[i].ID, hits[i].Backend))
                << "sorted by ID then backend, without duplicates";
        }
    }
    EXPECT_TRUE(fromSystem);
    EXPECT_TRUE(fromUser);
}

TEST_F(ControllerWithDaemons, AnInstallReportsProgressThenCompletion) {
    start({"--speed=0.1"});
    auto ctx = Context::background().withTimeout(10s);
    controller->Search(ctx, {.Text = "a", .Backend = "flatpak", .Scope = "user"});
    ASSERT_TRUE(presenter->searchResults);
    // The iterator points into the presenter's list, so no further search may replace that list
    // while candidate is in use.
    auto candidate = std::ranges::find_if(
        *presenter->searchResults, [](const SearchResult& hit) { return !hit.Installed && !hit.Sources.empty(); });
    ASSERT_NE(candidate, presenter->searchResults->end()) << "the catalogue offers a flatpak that is not installed";

    auto id = controller->Install(ctx, candidate->ID, candidate->Backend, "user");
    ASSERT_TRUE(id) << id.error().text();
    // Install returns only the operation's id; the completion arrives later, so the test has to
    // wait for it.
    ASSERT_TRUE(presenter->waitUntil([&] { return !presenter->completed.empty(); }));
    // waitUntil has released the lock, and the checks below read the same lists the presenter
    // writes.
    std::lock_guard guard(presenter->mu);
    ASSERT_FALSE(presenter->progress.empty());
    // Every progress event must belong to this operation and still be running; the final state may
    // only come through the completion.
    for (const auto& view : presenter->progress) {
        EXPECT_EQ(view.ID, *id);
        EXPECT_EQ(view.State, "running");
    }
    const auto& done = presenter->completed.front();
    EXPECT_EQ(done.ID, *id);
    EXPECT_EQ(done.State, "completed") << done.Error;
    EXPECT_EQ(done.Progress, 1);
    EXPECT_EQ(done.Type, "install");
    EXPECT_EQ(done.PackageID, candidate->ID);
}

TEST_F(ControllerWithDaemons, BothDaemonsAreAskedAtOnce) {
    // Long enough that the reply's own cost, under a sanitizer on a busy machine,
    // stays well below a second delay.
    constexpr auto delay = 2000ms;
    // Gives "--delay=Search:2000" to both daemons.
    start({"--delay=Search:" + std::to_string(delay.count())});
    auto started = std::chrono::steady_clock::now();
    controller->Search(Context::background().withTimeout(10s), {.Text = "a"});
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(presenter->searchResults);
    // The lower bound shows that the delay took effect at all. Asked one after the other, the
    // daemons would need at least 4000 ms, so a time from 2000 up to but not including 4000 means
    // that the waits overlapped.
    EXPECT_GE(took, delay);
    EXPECT_LT(took, 2 * delay) << "one delay, not two";
}

}  // namespace
}  // namespace store::testing
