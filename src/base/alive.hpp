#pragma once

// Work that may come back after the object that asked for it is gone: a reply
// posted from a background thread, a dialog's response, a signal of a widget
// the object does not own. The object keeps an Alive member; each closure
// keeps a Watch of it and runs only while the object lives.
//
//   class Page {
//       void load() {
//           runInBackground(alive_, [ctrl = ctrl_] { return ctrl->ListCategories(ctx); },
//                           [this](Result<std::vector<CategoryCount>> got) { show(got); });
//       }
//       Alive alive_;
//   };
//
// Owners are made and destroyed on the main thread, and closures look at
// their Watch there, so no lock is needed. Background work itself holds only
// copies (a controller pointer, arguments), never the owner.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/callable.hpp"
#include "base/main_loop.hpp"

namespace store {

class Alive {
public:
    // Whether the owner still lives; read on the main thread. Copies may
    // travel through any thread.
    class Watch {
    public:
        bool alive() const { return !token_.expired(); }

    private:
        friend class Alive;
        explicit Watch(std::weak_ptr<const int> token) : token_(std::move(token)) {}
        std::weak_ptr<const int> token_;
    };

    Alive() = default;
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;

    Watch watch() const { return Watch(token_); }

    // fn with its own signature, doing nothing (and giving a default value)
    // once the owner is gone: for signal handlers and callbacks.
    //   connectSignal(button, "clicked", alive_.guard([this](GtkButton*) { save(); }));
    template <class F>
    auto guard(F fn) const;

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

namespace detail {

template <class Sig, class F>
struct Guarded;
template <class R, class... A, class F>
struct Guarded<R(A...), F> {
    Alive::Watch watch;
    F fn;
    R operator()(A... args) {
        if (!watch.alive()) return R();
        return fn(std::forward<A>(args)...);
    }
};

// The task that runs work, then posts done with its result to the main loop,
// where it runs only while watch says the owner lives. done is destroyed on
// the main thread in either case.
template <class Work, class Done>
std::function<void()> thenOnMain(Alive::Watch watch, Work work, Done done) {
    auto box = std::make_shared<Done>(std::move(done));
    return [watch = std::move(watch), work = std::move(work), box = std::move(box)]() mutable {
        using R = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<R>) {
            work();
            postToMain([watch, box = std::move(box)] {
                if (watch.alive()) (*box)();
            });
        } else {
            auto result = std::make_shared<R>(work());
            postToMain([watch, box = std::move(box), result] {
                if (watch.alive()) (*box)(std::move(*result));
            });
        }
    };
}

}  // namespace detail

template <class F>
auto Alive::guard(F fn) const {
    return detail::Guarded<typename detail::CallableSignature<F>::type, F>{watch(), std::move(fn)};
}

// Runs fn on the main loop unless the owner is gone by then.
inline void postToMain(const Alive& owner, std::function<void()> fn) {
    postToMain([watch = owner.watch(), fn = std::move(fn)] {
        if (watch.alive()) fn();
    });
}

// Runs work on a pool thread, then done (with work's result, if any) on the
// main loop, unless the owner is gone by then. work runs in any case: it must
// hold copies only.
template <class Work, class Done>
void runInBackground(const Alive& owner, Work work, Done done) {
    runInBackground(detail::thenOnMain(owner.watch(), std::move(work), std::move(done)));
}

}  // namespace store
