#pragma once
// Runs timed sequences and delayed calls in the World's frame loop.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/sequence.h"

namespace zd {

class Component;
struct OperationInfo;
struct Time;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the sequence's first step now. False if it finished within it.
    bool start(Component& owner, Sequence seq, std::string_view name);
    // Marks every sequence of the owner stopped; frames are freed at the next phase.
    void stop_all(Component& owner);

    // op is one of the owner's class operations (the registry keeps it in place).
    void schedule_call(Component& owner, const OperationInfo& op, float delay);
    void cancel_calls(Component& owner, std::string_view op);  // empty = all of the owner
    bool has_calls(const Component& owner, std::string_view op) const;
    // Components were destroyed without their calls being cancelled: the next
    // calls phase sweeps out what they left.
    void owners_destroyed() { calls_dirty_ = sequences_dirty_ = true; }

    void resume_frame_waits();   // phase: seconds, next frame, until
    void resume_end_of_frame();  // phase: end-of-frame waits
    void fire_due_calls();       // phase: delayed calls

    std::size_t sequence_count() const { return sequences_.size(); }
    std::size_t call_count() const { return calls_.size(); }

    const Time& time() const { return time_; }

private:
    struct Running {
        Sequence::Handle handle;
        Component* owner;
        Life owner_life;
        std::uint32_t generation = 0;  // the owner's when it started; see stopped()
        // The wait it suspended on, copied from its promise after each step so
        // that deciding who resumes does not touch every coroutine's frame.
        WaitKind wait = WaitKind::None;
        std::uint64_t frame = 0;
        double until = 0;
    };
    struct Call {
        Component* owner;
        Life owner_life;
        const OperationInfo* op;
        double due;
        std::uint64_t frame;
        bool cancelled = false;
        std::uint32_t book = 0;  // its place in the owner's list of calls, or kNoBook
    };
    static constexpr std::uint32_t kNoBook = static_cast<std::uint32_t>(-1);
    // Stopped by its owner, or the owner is gone.
    static bool ended(const Running& r);
    void unbook(Call& c);
    void resume_where(bool end_of_frame_phase);
    bool phase_has_work(bool end_of_frame_phase, bool time_runs) const;
    void finish(Running& r);
    bool ready(const Running& r, bool end_of_frame_phase, bool time_runs) const;
    void take_wait(Running& r);  // copies the promise's wait and counts it
    void count_wait(const Running& r, int delta);

    const Time& time_;
    std::vector<Running> sequences_;
    // A sequence phase with nobody to resume and nothing stopped is skipped:
    // these count the waits of unfinished sequences by phase.
    std::size_t end_of_frame_waits_ = 0;
    std::size_t frame_waits_ = 0;  // next frame, until, or a foreign awaiter
    double next_wake_ = std::numeric_limits<double>::infinity();  // earliest end of a wait in seconds
    bool sequences_dirty_ = false;  // stopped or ownerless sequences to free
    std::vector<Call> calls_;
    // The calls phase does nothing while no call can be due and none has been
    // cancelled or lost its owner since the last sweep.
    double next_due_ = std::numeric_limits<double>::infinity();
    bool calls_dirty_ = false;
    // The call being fired: one its operation schedules for the same owner
    // takes over its life token instead of sharing it once more.
    std::size_t firing_ = kNotFiring;
    static constexpr std::size_t kNotFiring = static_cast<std::size_t>(-1);
    bool resuming_ = false;
};

}  // namespace zd
