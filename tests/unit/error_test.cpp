/*
 * Pins how an Error carries its causes: wrapping puts a prefix and a colon before the cause's
 * text, is() searches the chain, and copies keep it, also inside a Result.
 */
#include <gtest/gtest.h>

#include "base/error.hpp"

namespace store {
namespace {

TEST(Error, WrapJoinsPrefixAndCauseText) {
    Error cause("connection refused");
    Error wrapped = Error::wrap("search", cause);
    EXPECT_EQ(wrapped.text(), "search: connection refused");
    ASSERT_NE(wrapped.cause(), nullptr);
    EXPECT_EQ(wrapped.cause()->text(), "connection refused");
}

TEST(Error, IsFindsEveryErrorInTheChain) {
    const Error unavailable("daemon unavailable");
    Error chain = Error::wrap("no daemon answered", Error::wrap("search", unavailable));
    EXPECT_EQ(chain.text(), "no daemon answered: search: daemon unavailable");
    EXPECT_TRUE(chain.is(unavailable));
    EXPECT_TRUE(chain.is(chain));
    EXPECT_FALSE(chain.is(Error("invalid scope")));
    // The search goes from an error to its causes, so an inner error does not match the chain
    // around it.
    EXPECT_FALSE(unavailable.is(chain));
}

TEST(Error, CopiesKeepTheCause) {
    Error original = Error::wrap("install", Error("busy"));
    Error copy = original;
    // This Error is built anew, so the match cannot rest on object identity.
    EXPECT_TRUE(copy.is(Error("busy")));
    Result<int> failed = std::unexpected(copy);
    EXPECT_EQ(failed.error().text(), "install: busy");
}

}  // namespace
}  // namespace store
