#include "base/main_loop.hpp"

#include <glib.h>
#include <unistd.h>

#include <memory>

namespace store {

namespace {

using Task = std::function<void()>;

GThreadPool* pool() {
    // Unbounded: a task may wait long on a daemon, and a cap could starve the rest.
    static GThreadPool* tasks = g_thread_pool_new(
        [](gpointer data, gpointer) {
            std::unique_ptr<Task> task(static_cast<Task*>(data));
            (*task)();
        },
        nullptr, -1, FALSE, nullptr);
    return tasks;
}

}  // namespace

void runInBackground(std::function<void()> fn) {
    g_thread_pool_push(pool(), new Task(std::move(fn)), nullptr);
}

void postToMain(std::function<void()> fn) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(fn)), [](gpointer data) { delete static_cast<Task*>(data); });
}

bool onMainThread() {
    // On Linux the main thread's id is the process id.
    return gettid() == getpid();
}

}  // namespace store
