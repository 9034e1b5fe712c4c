#pragma once

// The call signature of a lambda or other callable with one operator(), as
// R(A...), for wrappers that must keep it (signal handlers, guarded callbacks).

namespace store::detail {

template <class F>
struct CallableSignature : CallableSignature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableSignature<R (C::*)(A...) const> {
    using type = R(A...);
};
template <class C, class R, class... A>
struct CallableSignature<R (C::*)(A...)> {
    using type = R(A...);
};

}  // namespace store::detail
