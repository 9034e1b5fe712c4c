// The Controller's package operations: starting them in the right daemon,
// following them through the daemons' signals, and licence requests.

#include "core/controller.hpp"
#include "core/errors.hpp"

namespace store {

namespace {

// Set while this thread replays held events, so they are not held again.
thread_local bool replayingHeld = false;

// The ID stays empty here, because only the daemon's answer to the start call supplies it;
// startOperation fills it in before the view is recorded.
OperationView initialView(std::string_view type, const Scope& scope, const Backend& backend,
                          const std::string& packageID) {
    return {.Type = OperationType(type),
            .Scope = scope,
            .Backend = backend,
            .PackageID = packageID,
            .State = OperationState(StatePending)};
}

// Splits the tracked operations between the two owner-change handlers: daemonOwnerChanged skips
// those matched here and osOwnerChanged ends exactly them.
bool isOSOperation(const OperationView& view) {
    return view.Type == OpOSUpgrade || view.Type == OpOSRollback || view.Type == OpOSSwitch;
}

}  // namespace

// The check and the store happen under one lock, so of two threads putting at once the first wins
// and the second gets false.
bool OperationWait::tryPut(OperationView view) {
    std::lock_guard guard(mu_);
    if (slot_) return false;
    slot_ = std::move(view);
    cv_.notify_all();
    return true;
}

// Taking empties the slot, so a second take waits for another put or for its context to end. When
// the context ends first, the slot is left as it was.
Result<OperationView> OperationWait::take(const Context& ctx) {
    std::unique_lock lock(mu_);
    if (auto waited = ctx.wait(lock, cv_, [this] { return slot_.has_value(); }); !waited) {
        return std::unexpected(waited.error());
    }
    OperationView view = std::move(*slot_);
    slot_.reset();
    return view;
}

// Common path of every package operation. The start call runs on the caller's thread between
// startBegun and startEnded, and both outcomes must reach startEnded: otherwise startsOut_ never
// returns to zero and events of unknown operations stay held. A routing error returns before
// startBegun, so it has nothing to balance.
Result<std::string> Controller::startOperation(const Scope& scope, OperationView initial, const StartCall& start) {
    auto client = clientForScope(scope);
    if (!client) {
        presenter()->ShowError(client.error().text());
        return std::unexpected(client.error());
    }
    // Must precede the call: the daemon's first signal can arrive before start returns, and it is
    // held only while startsOut_ is above zero.
    startBegun();
    auto id = start(**client);
    if (!id) {
        startEnded("");
        presenter()->ShowError(id.error().text());
        return id;
    }
    initial.ID = *id;
    // Recording comes before startEnded, since the replay looks the operation up in active_; in
    // the other order held progress would find no entry and be dropped.
    recordStarted(initial);
    startEnded(*id);
    return id;
}

void Controller::recordStarted(const OperationView& view) {
    {
        // The slot is opened before the operation becomes active, so a completion that finds it in
        // active_ also finds its slot. The block ends the lock because track takes mu_ again, and
        // a shared_mutex cannot be locked twice by one thread.
        std::unique_lock lock(mu_);
        waits_[view.ID] = std::make_shared<OperationWait>();
    }
    track(view);
    presenter()->OperationStarted(view);
}

void Controller::track(const OperationView& view) {
    std::unique_lock lock(mu_);
    active_[view.ID] = view;
}

void Controller::startBegun() {
    std::unique_lock lock(mu_);
    ++startsOut_;
}

// Replays the recorded operation's events at once, the others only when no start is out. With two
// starts out, the first to end lowers the count from 2 to 1 and releases just its own ID, as the
// remaining events may belong to the second; that one brings it to 0 and releases the rest.
void Controller::startEnded(const std::string& recordedID) {
    std::vector<std::string> due;
    {
        std::unique_lock lock(mu_);
        --startsOut_;
        if (held_.contains(recordedID)) due.push_back(recordedID);
        if (startsOut_ == 0) {
            for (const auto& [id, events] : held_) {
                if (id != recordedID) due.push_back(id);
            }
        }
    }
    // IDs were gathered under the lock and are replayed without it, because replayHeld and the
    // events it runs lock mu_ themselves.
    for (const auto& id : due) replayHeld(id);
}

bool Controller::holdWhileStarting(const std::string& id, HeldEvent event) {
    if (replayingHeld) return false;
    std::unique_lock lock(mu_);
    // An existing entry takes the event even if the operation is active by now or no start is out,
    // so that it cannot overtake older events still queued.
    auto found = held_.find(id);
    if (found == held_.end()) {
        if (startsOut_ == 0 || active_.contains(id)) return false;
        found = held_.try_emplace(id).first;
    }
    found->second.events.push_back(std::move(event));
    return true;
}

void Controller::replayHeld(const std::string& id) {
    {
        std::unique_lock lock(mu_);
        auto found = held_.find(id);
        // Another thread may already be draining this ID; two drains side by side could deliver
        // its events out of order.
        if (found == held_.end() || found->second.replaying) return;
        found->second.replaying = true;
    }
    // The entry stays while its events run, so one arriving meanwhile queues
    // behind them instead of overtaking.
    for (;;) {
        HeldEvent event;
        {
            std::unique_lock lock(mu_);
            // The entry is sure to exist: only the thread that set replaying erases it. Finding
            // the queue empty and erasing happen under one lock, so no event can slip in between
            // and be lost.
            auto found = held_.find(id);
            if (found->second.events.empty()) {
                held_.erase(found);
                return;
            }
            event = std::move(found->second.events.front());
            found->second.events.pop_front();
        }
        // The event calls its handler again, which asks holdWhileStarting first; without the flag
        // it would be queued again behind itself and the loop would not end. Being thread-local,
        // the flag leaves signals on other threads subject to holding.
        replayingHeld = true;
        event();
        replayingHeld = false;
    }
}

Result<std::string> Controller::Install(const Context& ctx, const std::string& id, const Backend& backend,
                                        const Scope& scope) {
    return startOperation(scope, initialView(OpInstall, scope, backend, id),
                          [&](StoreClient& client) { return client.Install(ctx, id, backend); });
}

Result<std::string> Controller::InstallFlatpakref(const Context& ctx, const std::string& text, const Scope& scope) {
    // The reference gives no package ID up front, so the view carries only the backend.
    return startOperation(scope, initialView(OpInstall, scope, "flatpak", ""),
                          [&](StoreClient& client) { return client.InstallFlatpakref(ctx, text); });
}

Result<std::string> Controller::Uninstall(const Context& ctx, const std::string& id, const Backend& backend,
                                          const Scope& scope) {
    return startOperation(scope, initialView(OpUninstall, scope, backend, id),
                          [&](StoreClient& client) { return client.Uninstall(ctx, id, backend); });
}

Result<std::string> Controller::ApplyUpdate(const Context& ctx, const std::string& id, const Backend& backend,
                                            const Scope& scope) {
    return startOperation(scope, initialView(OpUpdate, scope, backend, id),
                          [&](StoreClient& client) { return client.ApplyUpdate(ctx, id, backend); });
}

Result<std::string> Controller::ApplyAllUpdates(const Context& ctx, const Scope& scope) {
    // One operation stands for the whole batch, hence neither a backend nor a package ID.
    return startOperation(scope, initialView(OpUpdate, scope, "", ""),
                          [&](StoreClient& client) { return client.ApplyAllUpdates(ctx); });
}

// Not tracked as an operation: there is no ID to follow, and errors go back to the caller without
// being shown.
store::Status Controller::AcceptNixLicense(const Context& ctx, const Scope& scope,
                                           const std::vector<std::string>& packages) {
    auto client = clientForScope(scope);
    if (!client) return std::unexpected(client.error());
    return (*client)->AcceptNixLicense(ctx, packages);
}

void Controller::subscribe() {
    // One progress and one completion handler serve all three clients, since operations are found
    // by ID alone. Licence, update and owner signals do not carry their scope, so those handlers
    // are made per daemon.
    auto progress = [this](const std::string& id, double fraction, const std::string& status) {
        updateProgress(id, fraction, status);
    };
    auto completed = [this](const std::string& id, bool success, const std::string& message) {
        finishOp(id, success, message);
    };
    auto licenseFor = [this](std::string_view scope) {
        // The closure keeps its own Scope, as it outlives this call.
        return [this, scope = Scope(scope)](const std::string& id, const Backend& backend,
                                            const std::vector<std::string>& packages) {
            handleLicenseRequired(id, backend, packages, scope);
        };
    };
    auto ownerOf = [this](std::string_view scope) {
        return [this, scope = Scope(scope)](bool hasOwner) { daemonOwnerChanged(scope, hasOwner); };
    };
    auto updatesOf = [this](std::string_view scope) {
        return [this, scope = Scope(scope)](std::uint32_t count) { presenter()->UpdatesAvailable(scope, count); };
    };
    if (system_) {
        if (auto subscribed = system_->SubscribeOperations(progress, completed, updatesOf(ScopeSystem),
                                                           licenseFor(ScopeSystem), ownerOf(ScopeSystem));
            !subscribed) {
            // A failed subscription is only logged, and the remaining clients are still
            // subscribed.
            logger_->warn("system signal subscribe failed", {{"error", subscribed.error()}});
        }
    }
    if (user_) {
        if (auto subscribed = user_->SubscribeOperations(progress, completed, updatesOf(ScopeUser),
                                                         licenseFor(ScopeUser), ownerOf(ScopeUser));
            !subscribed) {
            logger_->warn("user signal subscribe failed", {{"error", subscribed.error()}});
        }
    }
    if (os_) {
        auto osOwner = [this](bool hasOwner) { osOwnerChanged(hasOwner); };
        if (auto subscribed = os_->SubscribeOperations(progress, completed, {}, {}, osOwner); !subscribed) {
            logger_->warn("os signal subscribe failed", {{"error", subscribed.error()}});
        }
    }
}

void Controller::daemonOwnerChanged(const Scope& daemon, bool hasOwner) {
    bool isSystem = daemon == ScopeSystem;
    if (!hasOwner) {
        logger_->warn("daemon stopped", {{"scope", daemon}});
        // Runs before statusMu_ is taken, because it calls the presenter for each operation it
        // ends.
        failOperations([&](const OperationView& view) { return view.Scope == daemon && !isOSOperation(view); });
        std::lock_guard guard(statusMu_);
        (isSystem ? available_.System : available_.User) = false;
        (isSystem ? systemGone_ : userGone_) = true;
    } else {
        // Owning the name is not yet answering: asked as at start.
        bool answers = (isSystem ? system_ : user_)->IsAvailable();
        // The daemon was asked before locking, so a slow answer does not hold up others who need
        // statusMu_.
        std::lock_guard guard(statusMu_);
        (isSystem ? available_.System : available_.User) = answers;
        (isSystem ? systemGone_ : userGone_) = false;
    }
    presenter()->ShowDaemonStatus(knownStatus());
}

void Controller::osOwnerChanged(bool hasOwner) {
    // The system daemon's own name reports on its availability; here only
    // the image operations it was running end.
    if (!hasOwner) failOperations(isOSOperation);
}

void Controller::failOperations(const std::function<bool(const OperationView&)>& ranThere) {
    // IDs are collected first: finishOp locks mu_ exclusively and erases from active_, which would
    // deadlock under the shared lock and upset the iteration.
    std::vector<std::string> ended;
    {
        std::shared_lock lock(mu_);
        for (const auto& [id, view] : active_) {
            if (ranThere(view)) ended.push_back(id);
        }
    }
    for (const auto& id : ended) finishOp(id, false, ErrDaemonStopped.text());
}

void Controller::updateProgress(const std::string& id, double progress, const std::string& status) {
    // The event captures copies, since the arguments are references that may be gone when it is
    // replayed.
    if (holdWhileStarting(id, [=, this] { updateProgress(id, progress, status); })) return;
    OperationView view;
    {
        std::unique_lock lock(mu_);
        auto found = active_.find(id);
        if (found == active_.end()) return;  // not started here, or already finished
        found->second.State = StateRunning;
        found->second.Progress = progress;
        found->second.Status = status;
        view = found->second;
    }
    presenter()->OperationProgress(std::move(view));
}

// Ends an operation on a daemon's completion signal or through failOperations. An ID that is not
// in active_ is still reported, with a view holding little more than the ID and the outcome.
void Controller::finishOp(const std::string& id, bool success, const std::string& message) {
    if (holdWhileStarting(id, [=, this] { finishOp(id, success, message); })) return;
    OperationView view{.ID = id};
    std::shared_ptr<OperationWait> wait;
    {
        std::unique_lock lock(mu_);
        if (auto found = active_.find(id); found != active_.end()) {
            view = std::move(found->second);
            active_.erase(found);
        }
        // The slot stays in waits_, so waitFor still finds it after the operation has ended.
        if (auto found = waits_.find(id); found != waits_.end()) wait = found->second;
    }
    if (success) {
        view.State = StateCompleted;
        // Success sets progress to 1 even if the last signal said 0.9; a failure keeps the last
        // value reported.
        view.Progress = 1;
    } else {
        view.State = StateFailed;
        view.Error = message;
    }
    presenter()->OperationCompleted(view);
    // The waiter is woken only after the presenter has been told of the end.
    if (wait) wait->tryPut(std::move(view));
}

void Controller::handleLicenseRequired(const std::string& id, const Backend& backend,
                                       const std::vector<std::string>& packages, const Scope& scope) {
    if (holdWhileStarting(id, [=, this] { handleLicenseRequired(id, backend, packages, scope); })) return;
    OperationView view{.ID = id, .Scope = scope, .Backend = backend};
    {
        std::shared_lock lock(mu_);
        // The tracked view is preferred because it also knows the package; the one built from the
        // signal serves operations not started here. The operation stays active.
        if (auto found = active_.find(id); found != active_.end()) view = found->second;
    }
    presenter()->LicenseRequired(std::move(view), packages);
}

std::map<std::string, OperationView> Controller::activeOperations() const {
    std::shared_lock lock(mu_);
    return active_;
}

std::shared_ptr<OperationWait> Controller::waitFor(const std::string& id) const {
    std::shared_lock lock(mu_);
    auto found = waits_.find(id);
    // Shared ownership lets the caller wait on the slot without holding mu_.
    return found == waits_.end() ? nullptr : found->second;
}

}  // namespace store
