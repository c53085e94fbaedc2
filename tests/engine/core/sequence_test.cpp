// Timed sequences: how they stop, when each kind of wait resumes, and several
// running at once on one component.
#include <gtest/gtest.h>

#include "engine/core/runner.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;
using Sequences = RunnerWorld;

struct StopCase {
    const char* name;
    Runner::StopBy how;
};

class StopInsideStep : public Sequences, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopInsideStep, FinishesTheRunningStepAndNeverResumes) {
    Object* parent = world.create_object("Parent");
    Object* obj = world.create_object("Obj", parent);
    Runner* r = add_runner(obj);
    ObjectRef obj_ref(obj);
    r->stop_by = GetParam().how;
    ASSERT_TRUE(r->start_sequence("Steps"));
    run(20);
    EXPECT_EQ(journal().lines, (Lines{"R:s1", "R:s2", "R:s2-rest"}));

    // Coming back does not bring the sequence back.
    if (Object* o = obj_ref.try_get()) {
        parent->set_active(true);
        o->set_active(true);
        run(20);
        EXPECT_EQ(journal().count("R:s3"), 0u);
        EXPECT_EQ(r->running_sequences(), 0);
    } else {
        EXPECT_EQ(GetParam().how, Runner::StopBy::DestroyingSelf);
    }
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
}

TEST_P(StopInsideStep, AlsoInTheFirstStep) {
    Object* parent = world.create_object("Parent");
    Runner* r = add_runner(world.create_object("Obj", parent));
    r->stop_by = GetParam().how;
    EXPECT_FALSE(r->start_sequence("StopsAtOnce"));
    run(5);
    EXPECT_EQ(journal().lines, (Lines{"R:a1", "R:a1-rest"}));
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StopInsideStep,
    ::testing::Values(StopCase{"DeactivatingSelf", Runner::StopBy::DeactivatingSelf},
                      StopCase{"DeactivatingParent", Runner::StopBy::DeactivatingParent},
                      StopCase{"DestroyingSelf", Runner::StopBy::DestroyingSelf}),
    [](const auto& p) { return std::string(p.param.name); });

enum class Outside { Deactivate, DeactivateParent, Destroy };

class StopWhileWaiting : public Sequences, public ::testing::WithParamInterface<Outside> {};

// Another component acts in the frame update of the very frame in which the
// wait runs out: the sequence phase comes later in that frame and must not
// run the next step.
TEST_P(StopWhileWaiting, WaitRunningOutInTheSameFrameDoesNotResume) {
    Object* parent = world.create_object("Parent");
    Object* obj = world.create_object("Obj", parent);
    Runner* r = add_runner(obj);
    r->step_wait = 0.05f;
    ASSERT_TRUE(r->start_sequence("Steps"));

    Probe* other = add_probe(world.create_object("Other"), "O");
    other->at_frame = [&, obj, parent](Probe& self) {
        if (world.time().game + 1e-6 < 0.05) return;
        switch (GetParam()) {
            case Outside::Deactivate:
                obj->set_active(false);
                break;
            case Outside::DeactivateParent:
                parent->set_active(false);
                break;
            case Outside::Destroy:
                world.destroy(obj);
                break;
        }
        self.at_frame = nullptr;
    };
    run(30);
    EXPECT_EQ(journal().of({"R"}), (Lines{"R:s1"}));
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sequences, StopWhileWaiting,
                         ::testing::Values(Outside::Deactivate, Outside::DeactivateParent,
                                           Outside::Destroy));

TEST_F(Sequences, DestroyedOwnerFreesItsSequencesWithoutTouchingIt) {
    Object* obj = world.create_object("Obj");
    Runner* r = add_runner(obj);
    r->start_sequence("Ticker");
    r->start_sequence("Timed");
    run(2);
    world.destroy_immediate(obj);
    run(2);
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
}

TEST_F(Sequences, StartingOnAnInactiveObjectDoesNothing) {
    Object* parent = world.create_object("Parent");
    Object* obj = world.create_object("Obj", parent);
    Runner* r = add_runner(obj);
    parent->set_active(false);
    EXPECT_FALSE(r->start_sequence("Timed"));
    run(60);
    parent->set_active(true);
    run(60);
    EXPECT_EQ(journal().lines, Lines{}) << "not even the first step runs";

    LogCatcher errors(LogLevel::Error);
    EXPECT_FALSE(r->start_sequence("NoSuchSequence"));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("NoSuchSequence"), std::string::npos);
}

TEST_F(Sequences, FirstStepRunsAtOnceAndAFinishedSequenceIsNotKept) {
    Runner* r = add_runner(world.create_object("Obj"));
    EXPECT_FALSE(r->start_sequence("Instant"));
    EXPECT_EQ(journal().take(), (Lines{"R:i0"}));
    EXPECT_TRUE(r->start_sequence("Timed"));
    EXPECT_EQ(journal().take(), (Lines{"R:t0"}));
    EXPECT_EQ(r->running_sequences(), 1);
}

TEST_F(Sequences, SeveralSequencesAndSeveralRunsOfOneGoSideBySide) {
    Object* obj = world.create_object("Obj");
    Runner* r = add_runner(obj);
    ASSERT_TRUE(r->start_sequence("Ticker"));
    ASSERT_TRUE(r->start_sequence("Ticker"));
    ASSERT_TRUE(r->start_sequence("Timed"));
    EXPECT_EQ(r->running_sequences(), 3);
    EXPECT_EQ(r->ticks, 2);
    run(3);
    EXPECT_EQ(r->ticks, 2 + 2 * 3);

    // The timed one ends on its own; the two tickers go on.
    run(40);
    EXPECT_EQ(journal().count("R:t1"), 1u);
    EXPECT_EQ(r->running_sequences(), 2);

    // One deactivation stops them all; starting afresh later works.
    obj->set_active(false);
    run(1);
    EXPECT_EQ(r->running_sequences(), 0);
    int ticks = r->ticks;
    obj->set_active(true);
    run(3);
    EXPECT_EQ(r->ticks, ticks);
    ASSERT_TRUE(r->start_sequence("Ticker"));
    run(3);
    EXPECT_EQ(r->ticks, ticks + 1 + 3);
}

// Where each wait resumes within the frame, next to the other phases.
TEST_F(Sequences, WaitsResumeInTheirPhaseOfTheFrame) {
    Object* obj = world.create_object("Obj");
    Runner* r = add_runner(obj);
    Probe* p = add_probe(obj, "P");
    run(1);
    p->at_frame = [r](Probe& self) {
        r->start_sequence("Frames");  // end of this frame, then next frame
        r->invoke("Ping", 0);         // next frame, after the sequences
        self.at_frame = nullptr;
    };
    journal().take();
    run(1);
    EXPECT_EQ(journal().without({"physics"}),
              (Lines{"P:frame", "R:f0", "P:after_frame", "P:gui", "R:f1"}));
    journal().take();
    run(1);
    EXPECT_EQ(journal().without({"physics"}),
              (Lines{"P:frame", "R:f2", "R:ping", "P:after_frame", "P:gui"}));
}

TEST_F(Sequences, WaitUntilChecksOnceAFrameAndSkipsWhenAlreadyTrue) {
    Runner* r = add_runner(world.create_object("Obj"));
    r->go = true;
    r->start_sequence("Until");
    EXPECT_EQ(journal().take(), (Lines{"R:u0", "R:u1"})) << "no wait when already true";

    r->go = false;
    r->start_sequence("Until");
    world.set_time_scale(0);  // not a wait in game time: goes on when frozen
    run(5);
    EXPECT_EQ(journal().take(), (Lines{"R:u0"}));
    r->go = true;
    EXPECT_EQ(journal().take(), Lines{}) << "only the frame loop resumes it";
    run(1);
    EXPECT_EQ(journal().take(), (Lines{"R:u1"}));
}

TEST_F(Sequences, WaitInSecondsCountsGameTime) {
    Runner* r = add_runner(world.create_object("Obj"));
    r->start_sequence("Timed");  // 0.5 s
    run(29);
    EXPECT_EQ(journal().count("R:t1"), 0u);
    run(1);
    EXPECT_EQ(journal().count("R:t1"), 1u);

    // Half speed: the same wait takes twice the frames.
    journal().take();
    world.set_time_scale(0.5f);
    r->start_sequence("Timed");
    run(59);
    EXPECT_EQ(journal().count("R:t1"), 0u);
    run(1);
    EXPECT_EQ(journal().count("R:t1"), 1u);
}

// Waits in seconds of different lengths, started at different times and
// waiting again after they wake: each ends in the frame its time runs out,
// whichever other waits are pending and however long they are.
class Waiter : public Component {
  public:
    Sequence waits(std::string label, std::vector<float> seconds) {
        for (float s : seconds) {
            co_await wait(s);
            journal().add(label + "@" + std::to_string(time().frame));
        }
    }
};

TEST_F(Sequences, WaitsInSecondsWakeInTheirOwnFrameAmongOthers) {
    constexpr float kTick = 0.1f;  // frame n ends at game time n * 0.1
    auto* w = world.create_object("W")->add_component<Waiter>();
    w->start_sequence(w->waits("long", {1.0f}));
    run(1, kTick);
    w->start_sequence(w->waits("short", {0.25f, 0.05f, 0.3f}));  // started after the long one
    run(12, kTick);
    EXPECT_EQ(journal().take(), (Lines{"short@4", "short@5", "short@8", "long@10"}));
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
}

// A sequence stopped while every other one only waits in seconds is still
// freed at the next phase.
TEST_F(Sequences, StoppedWhileOthersOnlyWaitIsFreedAtTheNextPhase) {
    Runner* a = add_runner(world.create_object("A"), "A");
    Runner* b = add_runner(world.create_object("B"), "B");
    a->start_sequence("Timed");
    b->start_sequence("Timed");
    run(2);
    EXPECT_EQ(world.scheduler().sequence_count(), 2u);
    b->stop_sequences();
    run(1);
    EXPECT_EQ(world.scheduler().sequence_count(), 1u);
    EXPECT_EQ(b->running_sequences(), 0);
    run(30);
    EXPECT_EQ(journal().take(), (Lines{"A:t0", "B:t0", "A:t1"}));
}

}  // namespace
}  // namespace zd::test
