#pragma once

// GObjectPtr<T> owns one reference to a GObject (or anything g_object_ref takes).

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

}  // namespace store
