#pragma once

// Background work with a bound: tasks start in the order they were given, on
// at most a fixed number of pool threads at once. With one thread it is a
// serial first-in-first-out worker, for writes that must keep their order.
//
//   WorkQueue writes_{1};
//   writes_.run(alive_, [ctrl, doc] { return ctrl->SetDaemonSettings(ctx, "user", doc); },
//               [this](Status saved) { if (!saved) host_.toast(...); });

#include <glib.h>

#include <functional>

#include "base/alive.hpp"

namespace store {

class WorkQueue {
public:
    explicit WorkQueue(int threads);
    // Tasks still queued run all the same; this does not wait for them.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void run(std::function<void()> task);

    // As runInBackground(owner, work, done), through this queue. Answers are
    // posted to the main loop in the order the work ends.
    template <class Work, class Done>
    void run(const Alive& owner, Work work, Done done) {
        run(detail::thenOnMain(owner.watch(), std::move(work), std::move(done)));
    }

private:
    GThreadPool* pool_;
};

}  // namespace store
