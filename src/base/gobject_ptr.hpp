#pragma once

// GObjectPtr<T> owns one reference to a GObject (or anything g_object_ref
// takes); GObjectWeak<T> watches one without keeping it alive.

#include <glib-object.h>

#include <utility>

namespace store {

template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;

    // Takes over a reference the caller already owns (a "transfer full" result).
    static GObjectPtr adopt(T* object) {
        GObjectPtr p;
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own; sinks a floating one.
    static GObjectPtr ref(T* object) {
        GObjectPtr p;
        p.object_ = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
        return p;
    }

    GObjectPtr(const GObjectPtr& other)
        : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr) {}
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectPtr() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Gives up the reference without dropping it.
    T* release() { return std::exchange(object_, nullptr); }
    void reset() {
        if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
    }

private:
    T* object_ = nullptr;
};

// A weak reference: empty once the object is finalized. Copies and get() are
// safe on any thread; drop what get() gives for a widget on the main thread.
template <class T>
class GObjectWeak {
public:
    GObjectWeak() : GObjectWeak(nullptr) {}
    explicit GObjectWeak(T* object) { g_weak_ref_init(&ref_, object); }
    GObjectWeak(const GObjectWeak& other) : GObjectWeak(other.get().get()) {}
    GObjectWeak& operator=(const GObjectWeak& other) {
        g_weak_ref_set(&ref_, other.get().get());
        return *this;
    }
    ~GObjectWeak() { g_weak_ref_clear(&ref_); }

    // A reference of its own while the object lives, else empty.
    GObjectPtr<T> get() const { return GObjectPtr<T>::adopt(static_cast<T*>(g_weak_ref_get(&ref_))); }

private:
    mutable GWeakRef ref_;
};

}  // namespace store
