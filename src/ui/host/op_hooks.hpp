#pragma once

// Operation hooks: functions that receive every operation event the window
// fans out, for dialogs that follow operations live (the add-ons dialog).
// Registering gives a handle; the hook stays registered until the handle is
// reset or destroyed, so a hook never outlives the object it calls into.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/domain.hpp"

namespace store::ui {

// Called with every operation event: done is false for progress, true for completion.
using OpHook = std::function<void(const OperationView& view, bool done)>;

struct OpHookTable;
class OpHookHandle;

// The window's registered hooks.
class OpHooks {
public:
    OpHooks();

    // Ids start at 1 and are never reused; a hook registered twice gets two.
    [[nodiscard]] OpHookHandle add(OpHook hook);
    // An id that is not registered is ignored.
    void remove(std::uint64_t id);
    // Calls every hook, in no particular order. A hook may remove itself or
    // another one while it runs; a removed hook is not called.
    void notify(const OperationView& view, bool done) const;

private:
    std::shared_ptr<OpHookTable> table_;
};

class OpHookHandle {
public:
    OpHookHandle() = default;
    OpHookHandle(OpHookHandle&& other) noexcept;
    OpHookHandle& operator=(OpHookHandle&& other) noexcept;
    ~OpHookHandle() { reset(); }

    std::uint64_t id() const { return id_; }
    // Unregisters the hook; does nothing when already done or when the
    // registry itself is gone.
    void reset();

private:
    friend class OpHooks;
    OpHookHandle(std::weak_ptr<OpHookTable> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}

    std::weak_ptr<OpHookTable> table_;
    std::uint64_t id_ = 0;
};

}  // namespace store::ui
