/*
 * Checks the ownership rules of the GObject wrappers and of connectSignal(). Object lifetime is
 * watched through weak references, and the lifetime of a connected callable through the use count
 * of a shared_ptr it captures.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/gobject_ptr.hpp"
#include "base/signal.hpp"

namespace store {
namespace {

// g_weak_ref_get() returns a strong reference, which is dropped at once so that asking does not
// keep the object alive.
bool isAlive(GWeakRef& ref) {
    gpointer object = g_weak_ref_get(&ref);
    if (object != nullptr) g_object_unref(object);
    return object != nullptr;
}

TEST(GObjectPtr, DropsItsReferenceExactlyOnce) {
    GWeakRef weak;
    {
        auto owner = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
        g_weak_ref_init(&weak, owner.get());
        GObjectPtr<GCancellable> copy = owner;
        GObjectPtr<GCancellable> moved = std::move(copy);
        EXPECT_FALSE(copy);
        // The move emptied copy, so after this reset moved holds the last reference and the object
        // dies at the end of the block.
        owner.reset();
        EXPECT_TRUE(isAlive(weak));
    }
    EXPECT_FALSE(isAlive(weak));
    g_weak_ref_clear(&weak);
}

TEST(GObjectWeak, GivesTheObjectOnlyWhileItLives) {
    auto owner = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    GObjectWeak<GCancellable> weak(owner.get());
    GObjectWeak<GCancellable> copy = weak;
    EXPECT_EQ(weak.get().get(), owner.get());
    EXPECT_EQ(copy.get().get(), owner.get());
    owner.reset();
    EXPECT_FALSE(weak.get());
    EXPECT_FALSE(copy.get());
    EXPECT_FALSE(GObjectWeak<GCancellable>().get());
}

TEST(Signal, CallsTheCallableAndFreesItOnDisconnect) {
    auto cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    auto token = std::make_shared<int>(0);
    int calls = 0;
    gulong id = connectSignal(cancellable.get(), "cancelled", [token, &calls](GCancellable*) { ++calls; });
    // One count is the local token, the other the copy inside the connected callable.
    // Disconnecting has to destroy that copy and bring the count back to 1.
    EXPECT_EQ(token.use_count(), 2);
    g_cancellable_cancel(cancellable.get());
    EXPECT_EQ(calls, 1);
    g_signal_handler_disconnect(cancellable.get(), id);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Signal, HandlerEndsWithItsOwner) {
    auto source = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    auto owner = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    auto token = std::make_shared<int>(0);
    int calls = 0;
    connectSignal(
        source.get(), "cancelled", [token, &calls](GCancellable*) { ++calls; }, G_OBJECT(owner.get()));
    // The source still lives here. The end of the owner alone must disconnect the handler and free
    // its capture, so the later cancel reaches nobody.
    owner.reset();
    EXPECT_EQ(token.use_count(), 1);
    g_cancellable_cancel(source.get());
    EXPECT_EQ(calls, 0);
}

TEST(Signal, ReturnValuesReachTheEmitter) {
    GObjectPtr<GApplication> app =
        GObjectPtr<GApplication>::adopt(g_application_new("io.marrowdale.SignalTest", G_APPLICATION_NON_UNIQUE));
    connectSignal(app.get(), "name-lost", [](GApplication*) -> gboolean { return TRUE; });
    gboolean handled = FALSE;
    // For a signal with a return type, the last argument is the address that receives the value.
    g_signal_emit_by_name(app.get(), "name-lost", &handled);
    EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace store
