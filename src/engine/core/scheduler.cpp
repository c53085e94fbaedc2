#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/trace/log.h"

namespace zd {

namespace {
constexpr double kEpsilon = 1e-6;
}

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log_error(std::string("a timed sequence failed: ") + e.what());
    } catch (...) {
        log_error("a timed sequence failed");
    }
}

Scheduler::~Scheduler() {
    for (auto& r : sequences_)
        if (r.handle) r.handle.destroy();
}

bool Scheduler::start(Component& owner, Sequence seq, std::string_view) {
    if (!seq.valid()) return false;
    Sequence::Handle h = seq.release();
    h.promise().clock = &time_;
    Life life = owner.life();
    h.resume();  // the first step runs now
    // The first step may have deactivated or destroyed its own object.
    bool still_wanted = life->alive && owner.object().active_in_hierarchy() && !owner.object().destroy_pending();
    if (h.done() || !still_wanted) {
        h.destroy();
        return false;
    }
    Running r{h, &owner, std::move(life), owner.sequence_generation_};
    take_wait(r);
    sequences_.push_back(std::move(r));
    ++owner.running_sequences_;
    return true;
}

void Scheduler::stop_all(Component& owner) {
    if (owner.running_sequences_ == 0) return;
    ++owner.sequence_generation_;
    sequences_dirty_ = true;
}

bool Scheduler::ended(const Running& r) {
    return !r.owner_life->alive || r.owner->sequence_generation_ != r.generation;
}

void Scheduler::count_wait(const Running& r, int delta) {
    std::size_t& n = r.wait == WaitKind::EndOfFrame ? end_of_frame_waits_ : frame_waits_;
    if (r.wait == WaitKind::Seconds) return;  // found through next_wake_
    n = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + delta);
}

void Scheduler::take_wait(Running& r) {
    const auto& p = r.handle.promise();
    r.wait = p.wait;
    r.frame = p.frame;
    r.until = p.until;
    if (r.wait == WaitKind::Seconds) next_wake_ = std::min(next_wake_, r.until);
    count_wait(r, +1);
}

void Scheduler::finish(Running& r) {
    if (r.handle) {
        count_wait(r, -1);
        r.handle.destroy();
    }
    r.handle = {};
    if (r.owner_life->alive) --r.owner->running_sequences_;
}

bool Scheduler::ready(const Running& r, bool eof, bool time_runs) const {
    if (eof) return r.wait == WaitKind::EndOfFrame;
    if (r.wait == WaitKind::EndOfFrame || time_.frame <= r.frame) return false;
    switch (r.wait) {
        case WaitKind::Seconds: return time_runs && time_.game + kEpsilon >= r.until;
        case WaitKind::Until: {
            const auto& p = r.handle.promise();
            return !p.predicate || p.predicate();
        }
        default: return true;
    }
}

bool Scheduler::phase_has_work(bool eof, bool time_runs) const {
    if (sequences_dirty_) return true;
    if (eof) return end_of_frame_waits_ > 0;
    return frame_waits_ > 0 || (time_runs && time_.game + kEpsilon >= next_wake_);
}

void Scheduler::resume_where(bool eof) {
    // Whether time runs is decided once for the phase, as for delayed calls: a
    // sequence that freezes time does not hold back others due in this frame.
    const bool time_runs = time_.time_scale > 0;
    if (time_.held || !phase_has_work(eof, time_runs)) return;
    sequences_dirty_ = false;  // a stop from inside this pass sets it again
    std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Running& r = sequences_[i];
        if (!r.handle) continue;
        if (ended(r)) {
            finish(r);
            continue;
        }
        if (!ready(r, eof, time_runs)) continue;
        Sequence::Handle h = r.handle;
        h.resume();  // may start other sequences: r is not to be used past here
        Running& again = sequences_[i];
        if (h.done() || ended(again)) {
            finish(again);
        } else {
            count_wait(again, -1);
            take_wait(again);
        }
    }
    // Drop the finished; what stays sets the earliest wake-up.
    next_wake_ = std::numeric_limits<double>::infinity();
    std::size_t out = 0;
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        Running& r = sequences_[i];
        if (!r.handle) continue;
        if (r.wait == WaitKind::Seconds) next_wake_ = std::min(next_wake_, r.until);
        if (out != i) sequences_[out] = std::move(r);
        ++out;
    }
    sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(out), sequences_.end());
}

void Scheduler::resume_frame_waits() { resume_where(false); }
void Scheduler::resume_end_of_frame() { resume_where(true); }

void Scheduler::schedule_call(Component& owner, const OperationInfo& op, float delay) {
    const double due = time_.game + std::max(0.0f, delay);
    Life life;
    if (firing_ != kNotFiring && calls_[firing_].owner_life == owner.life()) {
        // That call is spent: only its flag is read again. It leaves the
        // owner's list now, while the owner is known to be alive.
        Call& spent = calls_[firing_];
        if (spent.book != kNoBook) unbook(spent);
        spent.book = kNoBook;
        life = std::move(spent.owner_life);
    } else
        life = owner.life();
    auto book = static_cast<std::uint32_t>(owner.call_places_.size());
    owner.call_places_.push_back(static_cast<std::uint32_t>(calls_.size()));
    calls_.push_back({&owner, std::move(life), &op, due, time_.frame, false, book});
    next_due_ = std::min(next_due_, due);
}

void Scheduler::cancel_calls(Component& owner, std::string_view op) {
    for (std::uint32_t place : owner.call_places_) {
        Call& c = calls_[place];
        if (!c.cancelled && (op.empty() || c.op->name == op)) c.cancelled = calls_dirty_ = true;
    }
}

bool Scheduler::has_calls(const Component& owner, std::string_view op) const {
    for (std::uint32_t place : owner.call_places_) {
        const Call& c = calls_[place];
        if (!c.cancelled && (op.empty() || c.op->name == op)) return true;
    }
    return false;
}

// Takes a call out of its (live) owner's list: the owner's last call takes its place.
void Scheduler::unbook(Call& c) {
    auto& places = c.owner->call_places_;
    std::uint32_t moved = places.back();
    places[c.book] = moved;
    calls_[moved].book = c.book;
    places.pop_back();
}

void Scheduler::fire_due_calls() {
    // Delayed calls stand still while time is frozen.
    const bool time_runs = time_.runs();
    if (!calls_dirty_ && (!time_runs || time_.game + kEpsilon < next_due_)) return;
    if (time_runs) {
        std::size_t n = calls_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Call& c = calls_[i];
            if (c.cancelled || !c.owner_life->alive) {
                c.cancelled = true;
                continue;
            }
            if (time_.frame <= c.frame || time_.game + kEpsilon < c.due) continue;
            c.cancelled = true;
            Component* owner = c.owner;
            const OperationInfo* op = c.op;
            firing_ = i;
            owner->run_operation(*op, {});  // may schedule more calls: c is not to be used past here
            firing_ = kNotFiring;
        }
    }
    // Sweep out what is done, cancelled or ownerless; what stays sets the next due time.
    next_due_ = std::numeric_limits<double>::infinity();
    std::size_t out = 0;
    // The owners' lists always hold where each call is now: a call moves
    // down only after every call before it is settled.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        Call& c = calls_[i];
        if (c.cancelled || !c.owner_life->alive) {
            if (c.book != kNoBook && c.owner_life && c.owner_life->alive) unbook(c);
            continue;
        }
        next_due_ = std::min(next_due_, c.due);
        if (out != i) {
            c.owner->call_places_[c.book] = static_cast<std::uint32_t>(out);
            calls_[out] = std::move(c);
        }
        ++out;
    }
    calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(out), calls_.end());
    calls_dirty_ = false;
}

}  // namespace zd
