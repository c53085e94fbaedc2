/*
 * Keeps a component's live state in step with its enabled flag, its removal and its object's
 * active state, and finds operations and sequences by name through the class info. Sequences and
 * delayed calls are handed to the world's scheduler, while call runs an operation at once.
 */
#include "engine/core/component.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"

namespace zd {

World& Component::world() const { return object_->world(); }

const std::string& Component::class_name() const {
    static const std::string unnamed = "Component";
    return info_ ? info_->name : unnamed;
}

void Component::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    refresh_live();
}

// Acts only when the combined state changes: enabling a component on an inactive object sets
// enabled_ but leaves live_ false, and no hook runs.
void Component::refresh_live() {
    bool want = enabled_ && !removed_ && object_->active_in_hierarchy_;
    if (want == live_) return;
    // Stored before the hooks, so that a hook which leads back here compares against the new state
    // instead of firing again.
    live_ = want;
    world().component_live_changed(*this);
    if (want) {
        // A component that has already started is not queued again; it gets on_enabled alone.
        if (!started_) world().queue_start(*this);
        on_enabled();
    } else {
        on_disabled();
    }
}

bool Component::start_sequence(std::string_view name) {
    const SequenceInfo* s = info_ ? info_->sequence(name) : nullptr;
    if (!s) {
        log_error(class_name() + " has no sequence \"" + std::string(name) + "\"");
        return false;
    }
    // Tested before make, so that no sequence is built for an inactive object just to be refused
    // by the other overload.
    if (!object_->active_in_hierarchy()) return false;
    return start_sequence(s->make(*this), name);
}

bool Component::start_sequence(Sequence seq, std::string_view name) {
    if (!object_->active_in_hierarchy() || removed_ || object_->destroy_pending()) return false;
    return world().scheduler().start(*this, std::move(seq), name);
}

void Component::stop_sequences() { world().scheduler().stop_all(*this); }

void Component::invoke(std::string_view operation, float delay) {
    if (removed_ || object_->destroy_pending()) return;
    // Resolved now: a misspelt name is reported where it is written, and
    // firing needs no look-up.
    const OperationInfo* op = info_ ? info_->operation(operation) : nullptr;
    if (!op) {
        log_error(class_name() + " has no operation \"" + std::string(operation) + "\"");
        return;
    }
    world().scheduler().schedule_call(*this, *op, delay);
}

void Component::cancel_invoke(std::string_view operation) { world().scheduler().cancel_calls(*this, operation); }

bool Component::is_invoking(std::string_view operation) const {
    return world().scheduler().has_calls(*this, operation);
}

bool Component::call(std::string_view operation, const Arg& arg) {
    const OperationInfo* op = info_ ? info_->operation(operation) : nullptr;
    if (!op) {
        log_error(class_name() + " has no operation \"" + std::string(operation) + "\"");
        return false;
    }
    run_operation(*op, arg);
    return true;
}

void Component::run_operation(const OperationInfo& op, const Arg& arg) {
    Trace& t = world().trace();
    // Reads info_ without a test once tracing is on, so callers must have one; call does, having
    // found op through it.
    if (t.enabled() && !info_->self_traced) t.emit("trace", {{"what", class_name() + "." + op.name}, {"path", object().path()}});
    op.call(*this, arg);
}

}  // namespace zd
