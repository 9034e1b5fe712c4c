#include "base/work_queue.hpp"

#include <memory>

namespace store {

namespace {

using Task = std::function<void()>;

}  // namespace

WorkQueue::WorkQueue(int threads) {
    // Shares the process's idle threads; a GThreadPool without a sort
    // function starts its tasks in the order they were pushed.
    pool_ = g_thread_pool_new(
        [](gpointer data, gpointer) {
            std::unique_ptr<Task> task(static_cast<Task*>(data));
            (*task)();
        },
        nullptr, threads, FALSE, nullptr);
}

WorkQueue::~WorkQueue() {
    g_thread_pool_free(pool_, FALSE, FALSE);
}

void WorkQueue::run(std::function<void()> task) {
    g_thread_pool_push(pool_, new Task(std::move(task)), nullptr);
}

}  // namespace store
