#pragma once

// Holds a mocked call on its worker thread until the test lets it go on:
//
//   CallGate gate;
//   ON_CALL(*ctrl, AddRepository(_, _, _, _, _)).WillByDefault([&gate](auto&&...) {
//       gate.pass();
//       return Result<bool>(true);
//   });
//   ...
//   ASSERT_TRUE(runUntil([&] { return gate.reached(); }));
//   gate.open();
//
// The gate must be opened before it goes, or a held call waits for ever.

#include <atomic>
#include <future>

namespace store::testing {

class CallGate {
public:
    // On the calling thread: waits until the gate is open.
    void pass() {
        reached_ = true;
        opened_.wait();
    }
    bool reached() const { return reached_; }
    void open() { open_.set_value(); }

private:
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
    std::atomic<bool> reached_ = false;
};

}  // namespace store::testing
