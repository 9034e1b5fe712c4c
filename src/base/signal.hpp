#pragma once

// Connecting GObject signals to C++ callables. The callable is copied to the
// heap and freed when the handler is disconnected or its instance finalized.
//
//   connectSignal(button, "clicked", [this](GtkButton*) { save(); });
//
// The callable's parameters are the signal's C parameters without the final
// user-data pointer. With an owner object, the handler is also disconnected
// when the owner is finalized, so it never runs against a dead receiver.

#include <glib-object.h>

#include <functional>
#include <utility>

#include "base/callable.hpp"

namespace store {

namespace detail {

template <class Sig>
struct SignalThunk;
template <class R, class... A>
struct SignalThunk<R(A...)> {
    using Fn = std::function<R(A...)>;
    static R call(A... args, gpointer data) { return (*static_cast<Fn*>(data))(args...); }
    static void destroy(gpointer data, GClosure*) { delete static_cast<Fn*>(data); }
};

}  // namespace detail

template <class F>
gulong connectSignal(gpointer instance, const char* signal, F&& fn, GObject* owner = nullptr, bool after = false) {
    using Sig = typename detail::CallableSignature<std::decay_t<F>>::type;
    using Thunk = detail::SignalThunk<Sig>;
    GClosure* closure =
        g_cclosure_new(G_CALLBACK(&Thunk::call), new typename Thunk::Fn(std::forward<F>(fn)), &Thunk::destroy);
    if (owner != nullptr) g_object_watch_closure(owner, closure);
    return g_signal_connect_closure(instance, signal, closure, after);
}

}  // namespace store
