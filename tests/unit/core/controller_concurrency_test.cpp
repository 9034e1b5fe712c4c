// Signals of three daemons arriving on their own threads while operations
// start: every completion must reach the presenter exactly once, with the
// view the operation was started with, and nothing may race (this program
// also runs under ThreadSanitizer).

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "core/controller.hpp"
#include "mocks.hpp"
#include "core/null_presenter.hpp"

namespace store::testing {
namespace {

using ::testing::NiceMock;

// The callbacks arrive on the three signal threads at once, so both take mu. The test reads the
// fields without the lock, which holds only because it does so after those threads have been
// joined.
class CountingPresenter : public NullPresenter {
public:
    void OperationCompleted(OperationView view) override {
        std::lock_guard guard(mu);
        completed.push_back(std::move(view));
    }
    void OperationProgress(OperationView view) override {
        std::lock_guard guard(mu);
        if (view.State == "running") ++progress;
    }

    std::mutex mu;
    std::vector<OperationView> completed;
    int progress = 0;
};

// Stands in for one client's dispatch thread: sends progress and completion
// for every ID it is given, plus a signal for an unknown operation each time.
class SignalSource {
public:
    explicit SignalSource(CapturedHandlers& handlers) : handlers_(handlers), thread_([this] { run(); }) {}
    // Setting done_ does not discard queued IDs: run() leaves only once the queue is empty, so the
    // join returns after the signals of each started operation have been delivered.
    ~SignalSource() {
        {
            std::lock_guard guard(mu_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void started(std::string id) {
        {
            std::lock_guard guard(mu_);
            ids_.push_back(std::move(id));
        }
        cv_.notify_all();
    }

private:
    void run() {
        for (;;) {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] { return done_ || !ids_.empty(); });
            // Reached with an empty queue only when done_ is set; if done_ is set while IDs
            // remain, the loop carries on and drains them first.
            if (ids_.empty()) return;
            std::string id = std::move(ids_.front());
            ids_.pop_front();
            // The handlers run without the lock, so started() can queue further IDs while the
            // controller is busy with this one.
            lock.unlock();
            handlers_.progress(id, 0.5, "half");
            handlers_.progress("unknown-" + id, 0.5, "ignored");
            handlers_.completed(id, true, "");
        }
    }

    CapturedHandlers& handlers_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::string> ids_;
    bool done_ = false;
    // Declared last, so that the mutex, the condition variable and the queue exist before run()
    // starts using them.
    std::thread thread_;
};

TEST(ControllerConcurrency, NoCompletionIsLostWhileOperationsStart) {
    constexpr int perClient = 300;
    auto system = std::make_shared<NiceMock<MockStoreClient>>();
    auto user = std::make_shared<NiceMock<MockStoreClient>>();
    auto os = std::make_shared<NiceMock<MockOSClient>>();
    auto presenter = std::make_shared<CountingPresenter>();
    CapturedHandlers systemSignals, userSignals, osSignals;
    captureSubscription(*system, systemSignals);
    captureSubscription(*user, userSignals);
    captureSubscription(*os, osSignals);
    // One counter serves the three mock clients from three threads, so IDs never repeat across
    // daemons; the prefix later tells which kind of operation a view must describe.
    std::atomic<int> next = 0;
    auto newID = [&next](std::string prefix) { return prefix + std::to_string(next++); };
    ON_CALL(*system, Install).WillByDefault([&](auto&&...) { return Result<std::string>(newID("s")); });
    ON_CALL(*user, Install).WillByDefault([&](auto&&...) { return Result<std::string>(newID("u")); });
    ON_CALL(*os, IsAvailable).WillByDefault(::testing::Return(true));
    ON_CALL(*os, Upgrade).WillByDefault([&](auto&&...) { return Result<std::string>(newID("o")); });

    Controller controller(system, user, os, nullptr, presenter, std::make_shared<Logger>(LogLevel::Error));
    auto ctx = Context::background();
    {
        // The sources are declared before the starters, so they are destroyed after them: first
        // the jthreads join, then each source drains its queue and joins. Past this block no
        // signal is outstanding.
        SignalSource systemSource(systemSignals), userSource(userSignals), osSource(osSignals);
        std::jthread systemStarts([&] {
            for (int i = 0; i < perClient; ++i) systemSource.started(*controller.Install(ctx, "p", "apt", "system"));
        });
        std::jthread userStarts([&] {
            for (int i = 0; i < perClient; ++i) userSource.started(*controller.Install(ctx, "p", "flatpak", "user"));
        });
        std::jthread osStarts([&] {
            for (int i = 0; i < perClient; ++i) osSource.started(*controller.OSUpgrade(ctx));
        });
    }

    EXPECT_TRUE(controller.activeOperations().empty());
    ASSERT_EQ(presenter->completed.size(), 3u * perClient);
    // Each operation sends one progress signal of its own and one for an unknown ID. Only the
    // first kind may get through: 900 for 3 times 300 operations, not 1800.
    EXPECT_EQ(presenter->progress, 3 * perClient);
    std::set<std::string> seen;
    for (const auto& view : presenter->completed) {
        EXPECT_TRUE(seen.insert(view.ID).second) << view.ID << " completed twice";
        EXPECT_EQ(view.State, "completed");
        // The completion carries no status text, so "half" must come from the progress signal
        // handled before it.
        EXPECT_EQ(view.Status, "half");
        auto expectedType = view.ID[0] == 'o' ? "os-upgrade" : "install";
        EXPECT_EQ(view.Type, expectedType) << view.ID;
        // The finished view stays in the operation's wait slot after the operation has left the
        // active table, so take() gets it without blocking.
        EXPECT_EQ(controller.waitFor(view.ID)->take(ctx)->ID, view.ID);
    }
}

}  // namespace
}  // namespace store::testing
