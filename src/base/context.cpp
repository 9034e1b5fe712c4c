/*
 * Contexts form a tree of shared states, each with its own cancellable and a link to its parent.
 * Cancellation travels downwards only: a handler on the parent's cancellable cancels the child's.
 * A deadline is a timer on a private thread that cancels the same cancellable, so waiting code has
 * one thing to watch, and err() tells the two endings apart by the clock.
 */
#include "base/context.hpp"

#include <cmath>

namespace store {

const Error Context::Canceled("context canceled");
const Error Context::DeadlineExceeded("context deadline exceeded");

namespace {

// Deadline timers run on one private main loop, so they fire whether or not
// the caller's thread runs a main loop.
GMainContext* deadlineTimers() {
    // Built once, on first use. The thread and its context last for the rest of the process, so
    // timers can be attached from any thread.
    static GMainContext* timers = [] {
        GMainContext* ctx = g_main_context_new();
        g_thread_unref(g_thread_new(
            "context-deadlines",
            [](gpointer data) -> gpointer {
                auto* c = static_cast<GMainContext*>(data);
                g_main_context_push_thread_default(c);
                GMainLoop* loop = g_main_loop_new(c, FALSE);
                g_main_loop_run(loop);
                return nullptr;
            },
            ctx));
        return ctx;
    }();
    return timers;
}

void cancelOnSignal(GCancellable*, gpointer target) {
    g_cancellable_cancel(G_CANCELLABLE(target));
}

}  // namespace

struct Context::State {
    GCancellable* cancellable = g_cancellable_new();
    std::optional<Clock::time_point> deadline;
    std::shared_ptr<State> parent;
    gulong parentHandler = 0;
    GSource* timer = nullptr;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    ~State() {
        // The shared parent pointer keeps the parent's cancellable valid here. Disconnecting waits
        // for a handler that is still running, so the last reference to a child must not be
        // dropped from inside its parent's cancellation.
        if (parentHandler != 0) g_cancellable_disconnect(parent->cancellable, parentHandler);
        if (timer != nullptr) {
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        g_object_unref(cancellable);
    }

    void armDeadline() {
        auto left = std::chrono::duration<double, std::milli>(*deadline - Clock::now()).count();
        if (left <= 0) {
            g_cancellable_cancel(cancellable);
            return;
        }
        // Rounded up so that the timer doesn't fire before the deadline, when err() would still
        // answer Canceled: 0.4 ms left becomes 1 ms.
        timer = g_timeout_source_new(static_cast<guint>(std::ceil(left)));
        // The timer holds its own reference, so a callback already running on the timer thread
        // survives the end of the State.
        g_source_set_callback(
            timer,
            [](gpointer data) -> gboolean {
                g_cancellable_cancel(G_CANCELLABLE(data));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(cancellable), g_object_unref);
        g_source_attach(timer, deadlineTimers());
    }
};

Context Context::background() {
    return Context(std::make_shared<State>());
}

Context Context::child(std::optional<Clock::time_point> deadline) const {
    auto state = std::make_shared<State>();
    state->deadline = state_->deadline;
    // A child can shorten the inherited deadline but not extend it: with 5 s left, withTimeout(10
    // s) still ends after 5 s.
    if (deadline && (!state->deadline || *deadline < *state->deadline)) state->deadline = deadline;
    state->parent = state_;
    // If the parent is already cancelled, GLib runs the handler at once and returns 0, and the
    // destructor then has nothing to disconnect.
    state->parentHandler = g_cancellable_connect(state_->cancellable, G_CALLBACK(cancelOnSignal),
                                                 g_object_ref(state->cancellable), g_object_unref);
    if (state->deadline) state->armDeadline();
    return Context(std::move(state));
}

Context Context::withTimeout(std::chrono::milliseconds timeout) const {
    return child(Clock::now() + timeout);
}

Context Context::withCancel() const {
    return child(std::nullopt);
}

void Context::cancel() const {
    g_cancellable_cancel(state_->cancellable);
}

GCancellable* Context::cancellable() const {
    return state_->cancellable;
}

std::optional<Context::Clock::time_point> Context::deadline() const {
    return state_->deadline;
}

int Context::timeoutMsec() const {
    if (!state_->deadline) return -1;
    auto left = std::chrono::duration<double, std::milli>(*state_->deadline - Clock::now()).count();
    // A deadline that has passed gives 1, because 0 or a negative number could be taken for a
    // special timeout; 2.3 ms left gives 3.
    return left < 1 ? 1 : static_cast<int>(std::ceil(left));
}

std::optional<Error> Context::err() const {
    // The cancellable decides whether the context has ended, so a deadline that has just passed
    // isn't reported until its timer has fired.
    if (!g_cancellable_is_cancelled(state_->cancellable)) return std::nullopt;
    if (state_->deadline && Clock::now() >= *state_->deadline) return DeadlineExceeded;
    return Canceled;
}

Status Context::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                     const std::function<bool()>& ready) const {
    if (ready()) return {};

    // The handler takes the mutex before notifying, so a cancellation between
    // our check and cv.wait() cannot be missed. It may run at once (when
    // already cancelled), so connect and disconnect without holding the lock.
    struct Waker {
        std::mutex* mutex;
        std::condition_variable* cv;
    } waker{lock.mutex(), &cv};
    auto wake = +[](GCancellable*, gpointer data) {
        auto* w = static_cast<Waker*>(data);
        std::lock_guard guard(*w->mutex);
        w->cv->notify_all();
    };
    lock.unlock();
    gulong handler = g_cancellable_connect(state_->cancellable, G_CALLBACK(wake), &waker, nullptr);
    lock.lock();
    while (!ready() && !g_cancellable_is_cancelled(state_->cancellable)) cv.wait(lock);
    // Checked again under the lock, so a result that arrives together with the cancellation still
    // counts as success.
    bool isReady = ready();
    lock.unlock();
    // Disconnecting waits for a running handler, which needs the mutex and uses waker on this
    // stack; afterwards nothing refers to waker.
    g_cancellable_disconnect(state_->cancellable, handler);
    lock.lock();
    if (isReady) return {};
    return std::unexpected(err().value_or(Canceled));
}

}  // namespace store
