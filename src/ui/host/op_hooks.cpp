/*
 * Stores hooks under increasing ids and calls them for operation events. The registry owns the
 * table and handles refer to it weakly, so a handle that outlives the registry resets without
 * effect.
 */
#include "ui/host/op_hooks.hpp"

#include <map>
#include <utility>

namespace store::ui {

struct OpHookTable {
    std::map<std::uint64_t, OpHook> hooks;
    std::uint64_t last = 0;
};

OpHooks::OpHooks() : table_(std::make_shared<OpHookTable>()) {}

OpHookHandle OpHooks::add(OpHook hook) {
    table_->hooks[++table_->last] = std::move(hook);
    return OpHookHandle(table_, table_->last);
}

void OpHooks::remove(std::uint64_t id) {
    table_->hooks.erase(id);
}

void OpHooks::notify(const OperationView& view, bool done) const {
    // A copy, so hooks may be removed (and their functions freed) meanwhile.
    auto hooks = table_->hooks;
    for (const auto& [id, hook] : hooks) {
        // Looks in the live table, not the copy: if hook 1 removes hook 2, hook 2 is skipped in
        // this same round. A hook added meanwhile waits for the next event.
        if (table_->hooks.contains(id)) hook(view, done);
    }
}

OpHookHandle::OpHookHandle(OpHookHandle&& other) noexcept
    : table_(std::move(other.table_)), id_(std::exchange(other.id_, 0)) {}

OpHookHandle& OpHookHandle::operator=(OpHookHandle&& other) noexcept {
    if (this != &other) {
        // Unregisters the hook held so far; overwriting the id first would leave it registered
        // with no handle.
        reset();
        table_ = std::move(other.table_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void OpHookHandle::reset() {
    if (auto table = table_.lock()) table->hooks.erase(id_);
    table_.reset();
    id_ = 0;
}

}  // namespace store::ui
