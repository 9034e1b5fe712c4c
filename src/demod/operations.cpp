/*
 * Runs each plan as a chain of one-shot GLib timers. The start method queues the first, and
 * onTimer lets advance send one step, then arms the next until finish has sent the completion. The
 * timers carry the addresses of Running entries, so these live in a list, where adding or removing
 * one operation leaves the others in place.
 */
#include "demod/operations.hpp"

#include <format>

#include "storeapi/records_json.hpp"

namespace store::demod {

OperationRunner::OperationRunner(std::string idPrefix, std::chrono::milliseconds stepInterval, SignalFaults faults,
                                 Emit emit)
    : idPrefix_(std::move(idPrefix)), stepInterval_(stepInterval), faults_(faults), emit_(std::move(emit)) {}

OperationRunner::~OperationRunner() {
    // Pending timers point into running_ and at this runner, so they must go before either is
    // destroyed.
    for (auto& op : running_) g_source_remove(op.source);
}

std::string OperationRunner::start(OperationPlan plan) {
    // The count rises before use: prefix "p" gives "p-1", then "p-2".
    auto& op = running_.emplace_back(
        Running{.runner = this, .id = std::format("{}-{}", idPrefix_, ++count_), .plan = std::move(plan)});
    // The first signal waits for the main loop, so the reply with the ID is
    // queued on the connection before it.
    op.source = g_timeout_add(0, onTimer, &op);
    return op.id;
}

gboolean OperationRunner::onTimer(gpointer data) {
    auto& op = *static_cast<Running*>(data);
    OperationRunner& runner = *op.runner;
    if (runner.advance(op)) {
        // The current source ends on return, so the new ID replaces it for the destructor to
        // cancel.
        op.source = g_timeout_add(static_cast<guint>(runner.stepInterval_.count()), onTimer, &op);
    } else {
        // This destroys op, so nothing may read it afterwards.
        runner.running_.remove_if([&](const Running& each) { return &each == &op; });
    }
    return G_SOURCE_REMOVE;
}

// With two steps and an interval of 100 ms, progress goes out at about 0 and 100 ms and the
// completion at 200 ms. A plan without steps completes on its first timer.
bool OperationRunner::advance(Running& op) {
    if (op.next == 0) sendFaults(op);
    if (op.next < op.plan.steps.size()) {
        const Step& step = op.plan.steps[op.next++];
        emit_("OperationProgress", g_variant_new("(sds)", op.id.c_str(), step.progress, step.status.c_str()));
        return true;
    }
    finish(op);
    return false;
}

void OperationRunner::finish(Running& op) {
    // A plan without a finish function counts as a success with no message.
    Outcome outcome = op.plan.finish ? op.plan.finish() : Outcome{};
    if (!outcome.licensePackages.empty()) {
        std::string names = EncodeJSON(outcome.licensePackages);
        emit_("LicenseRequired", g_variant_new("(sss)", op.id.c_str(), outcome.licenseBackend.c_str(), names.c_str()));
    }
    emit_("OperationCompleted", g_variant_new("(sbs)", op.id.c_str(), outcome.success, outcome.message.c_str()));
    // The test is for presence, not value, so a count of 0 is announced too.
    if (outcome.updatesAvailable) emit_("UpdatesAvailable", g_variant_new("(u)", *outcome.updatesAvailable));
}

void OperationRunner::sendFaults(const Running& op) {
    if (faults_.strayIDs) {
        std::string stray = std::format("{}-stray-{}", idPrefix_, count_);
        emit_("OperationProgress", g_variant_new("(sds)", stray.c_str(), 0.5, "not started here"));
        emit_("OperationCompleted", g_variant_new("(sbs)", stray.c_str(), TRUE, ""));
    }
    if (faults_.mistyped) {
        emit_("OperationProgress", g_variant_new("(sis)", op.id.c_str(), 50, "progress as an integer"));
        emit_("OperationCompleted", g_variant_new("(s)", op.id.c_str()));
        emit_("UpdatesAvailable", g_variant_new("(s)", "three"));
        const char* names[] = {"not", "a", "string", nullptr};
        emit_("LicenseRequired", g_variant_new("(ss^as)", op.id.c_str(), "nix", names));
    }
}

}  // namespace store::demod
