// Background work whose answer comes back only while its owner lives.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "base/alive.hpp"
#include "base/request_tokens.hpp"
#include "support/run_main_until.hpp"

namespace store {
namespace {

using namespace std::chrono_literals;
using testing::runMainFor;
using testing::runMainUntil;

// Tells on which thread it was destroyed.
struct ThreadProbe {
    std::shared_ptr<std::optional<std::thread::id>> destroyedOn = std::make_shared<std::optional<std::thread::id>>();
    ThreadProbe() = default;
    ThreadProbe(const ThreadProbe&) = default;
    ~ThreadProbe() {
        if (destroyedOn.use_count() == 2) *destroyedOn = std::this_thread::get_id();
    }
};

TEST(Alive, GuardRunsOnlyWhileTheOwnerLives) {
    auto owner = std::make_unique<Alive>();
    int calls = 0;
    auto add = owner->guard([&calls](int n) { return calls += n; });
    EXPECT_EQ(add(2), 2);
    owner.reset();
    EXPECT_EQ(add(5), 0) << "a default value once the owner is gone";
    EXPECT_EQ(calls, 2);
}

TEST(Alive, AnswerReachesTheMainLoopWhileTheOwnerLives) {
    Alive owner;
    std::thread::id mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> workedOn, answeredOn;
    int answer = 0;
    runInBackground(
        owner,
        [&workedOn] {
            workedOn = std::this_thread::get_id();
            return 42;
        },
        [&](int got) {
            answeredOn = std::this_thread::get_id();
            answer = got;
        });
    ASSERT_TRUE(runMainUntil([&] { return answer != 0; }, 5s));
    EXPECT_EQ(answer, 42);
    EXPECT_NE(workedOn, mainThread);
    EXPECT_EQ(answeredOn, mainThread);
    EXPECT_TRUE(onMainThread());
    std::atomic<bool> background = true;
    std::thread([&background] { background = onMainThread(); }).join();
    EXPECT_FALSE(background);
}

// The owner goes while its work runs: the answer is dropped, and what the
// answer held is released on the main thread, not on the worker.
TEST(Alive, AnswerForAGoneOwnerIsDroppedOnTheMainThread) {
    auto owner = std::make_unique<Alive>();
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> workDone = false;
    bool answered = false;
    ThreadProbe probe;
    auto destroyedOn = probe.destroyedOn;
    runInBackground(
        *owner,
        [released, &workDone] {
            released.wait();
            workDone = true;
        },
        [&answered, probe] { answered = true; });
    probe = {};
    owner.reset();
    release.set_value();
    ASSERT_TRUE(runMainUntil([&] { return destroyedOn->has_value(); }, 5s));
    EXPECT_TRUE(workDone);
    EXPECT_FALSE(answered);
    EXPECT_EQ(*destroyedOn, std::this_thread::get_id());
}

TEST(Alive, PostedClosuresForAGoneOwnerAreDropped) {
    auto owner = std::make_unique<Alive>();
    std::vector<int> ran;
    postToMain(*owner, [&ran] { ran.push_back(1); });
    runMainUntil([&] { return !ran.empty(); }, 5s);
    postToMain(*owner, [&ran] { ran.push_back(2); });
    owner.reset();
    bool after = false;
    postToMain([&after] { after = true; });
    ASSERT_TRUE(runMainUntil([&] { return after; }, 5s));
    EXPECT_EQ(ran, std::vector<int>{1});
}

// App A's details are asked for, then app B's; A's answer arrives last and
// must not replace B's.
TEST(RequestTokens, OnlyTheLatestRequestsAnswerIsShown) {
    Alive owner;
    RequestTokens details;
    std::promise<void> releaseA;
    auto releasedA = releaseA.get_future().share();
    std::string shown;
    int answers = 0;
    auto ask = [&](std::string app, std::shared_future<void> wait) {
        auto token = details.next();
        runInBackground(
            owner,
            [app, wait] {
                if (wait.valid()) wait.wait();
                return app;
            },
            [&, token](std::string got) {
                ++answers;
                if (details.isCurrent(token)) shown = got;
            });
    };
    ask("A", releasedA);
    ask("B", {});
    ASSERT_TRUE(runMainUntil([&] { return answers == 1; }, 5s));
    releaseA.set_value();
    ASSERT_TRUE(runMainUntil([&] { return answers == 2; }, 5s));
    EXPECT_EQ(shown, "B");
}

// Explore and library both receive every details reply; a token taken by one
// must never be current for the other.
TEST(RequestTokens, AreUniqueAcrossPagesAndCanBeForgotten) {
    RequestTokens explore;
    RequestTokens library;
    auto fromExplore = explore.next();
    auto fromLibrary = library.next();
    EXPECT_NE(fromExplore, fromLibrary);
    EXPECT_FALSE(library.isCurrent(fromExplore));
    EXPECT_FALSE(explore.isCurrent(RequestTokens::None));
    explore.forget();
    EXPECT_FALSE(explore.isCurrent(fromExplore));
}

// A push made while background work calls the controller carries that work's
// tag; pushes made elsewhere, or after the call, carry none.
TEST(ReplyTag, NamesTheRequestOnItsOwnThreadOnly) {
    RequestTokens searches;
    auto token = searches.next();
    std::promise<void> tagged;
    std::promise<void> seen;
    RequestTokens::Token onOtherThread = 1234;
    std::thread other([&] {
        tagged.get_future().wait();
        onOtherThread = ReplyTag::current();
        seen.set_value();
    });
    {
        ReplyTag outer(token);
        EXPECT_EQ(ReplyTag::current(), token);
        {
            ReplyTag inner(token + 100);
            EXPECT_EQ(ReplyTag::current(), token + 100);
        }
        EXPECT_EQ(ReplyTag::current(), token);
        tagged.set_value();
        seen.get_future().wait();
    }
    other.join();
    EXPECT_EQ(onOtherThread, RequestTokens::None);
    EXPECT_EQ(ReplyTag::current(), RequestTokens::None);
}

}  // namespace
}  // namespace store
