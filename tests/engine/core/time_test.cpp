// Game time, the time scale and the fixed physics step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runner.h"

namespace zd::test {
namespace {

using GameTime = RunnerWorld;

TEST_F(GameTime, AtScaleZeroTimedThingsStandStillWhileFramesGoOn) {
    Object* obj = world.create_object("Obj");
    Runner* r = add_runner(obj);
    Probe* p = add_probe(obj, "P");
    std::vector<float> deltas;
    p->at_frame = [&](Probe& self) { deltas.push_back(self.time().delta); };
    run(3);

    world.set_time_scale(0);
    r->start_sequence("Timed");  // 0.5 s
    r->start_sequence("Ticker");
    r->start_sequence("EofTicker");
    r->invoke("Ping", 0.1f);
    r->invoke("Chain", 0);
    deltas.clear();
    journal().take();
    std::uint64_t steps = world.time().physics_steps;
    double game = world.time().game;
    double real = world.time().real;
    run(100);

    EXPECT_EQ(deltas, std::vector<float>(100, 0.0f)) << "frame updates run, with delta 0";
    EXPECT_EQ(world.time().physics_steps, steps);
    EXPECT_EQ(world.time().game, game);
    EXPECT_NEAR(world.time().real, real + 100 * kFrame, 1e-4);
    EXPECT_NEAR(world.time().unscaled_delta, kFrame, 1e-7);
    EXPECT_EQ(journal().count("R:t1"), 0u);
    EXPECT_EQ(r->pings, 0);
    EXPECT_EQ(journal().count("R:chain"), 0u);
    EXPECT_EQ(r->ticks, 1 + 100) << "one-frame waits go on";
    EXPECT_EQ(r->eof_ticks, 1 + 100) << "end-of-frame waits go on";

    // Thawed, everything picks up with its time left intact.
    world.set_time_scale(1);
    run(5);
    EXPECT_EQ(r->pings, 0);
    EXPECT_EQ(journal().count("R:chain"), 5u);
    run(1);
    EXPECT_EQ(r->pings, 1);
    run(23);
    EXPECT_EQ(journal().count("R:t1"), 0u);
    run(1);
    EXPECT_EQ(journal().count("R:t1"), 1u);
    EXPECT_GT(world.time().physics_steps, steps);
}

// Held (a full-screen ad over the game), play stands still as at scale 0,
// and more: no sequence moves on, whatever its wait. The game's own time
// scale is kept, and letting go goes on exactly where it stood.
TEST_F(GameTime, HeldEverythingStandsStillAndGoesOnWhereItWas) {
    world.trace().set_capture(true);
    Object* obj = world.create_object("Obj");
    Runner* r = add_runner(obj);
    run(3);
    r->start_sequence("Timed");  // 0.5 s
    r->start_sequence("Ticker");
    r->start_sequence("EofTicker");
    r->invoke("Ping", 0.1f);
    run(2);
    const int ticks = r->ticks, eof_ticks = r->eof_ticks;
    const std::uint64_t steps = world.time().physics_steps;
    const double game = world.time().game;
    world.set_held(true);
    world.set_time_scale(0);  // the game freezes its own screen meanwhile...
    world.set_time_scale(1);  // ...and leaves it: still held
    run(100);
    EXPECT_EQ(world.time().delta, 0.0f);
    EXPECT_EQ(world.time().game, game);
    EXPECT_EQ(world.time().physics_steps, steps);
    EXPECT_EQ(r->ticks, ticks);
    EXPECT_EQ(r->eof_ticks, eof_ticks);
    EXPECT_EQ(r->pings, 0);
    EXPECT_FALSE(world.time().runs());
    EXPECT_EQ(world.time_scale(), 1.0f);

    world.set_held(false);
    run(1);
    EXPECT_EQ(r->ticks, ticks + 1);
    EXPECT_NEAR(world.time().game, game + kFrame, 1e-6);
    run(6);  // 0.1 s after the call was made, counting only the frames that ran
    EXPECT_EQ(r->pings, 1);
    auto held = world.trace().of_kind("held");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]["on"], true);
    EXPECT_EQ(held[1]["on"], false);
}

TEST_F(GameTime, TimeScaleIsRecordedAndNeverNegative) {
    world.trace().set_capture(true);
    world.set_time_scale(0);
    world.set_time_scale(0);  // no change, no event
    world.set_time_scale(-2);
    world.set_time_scale(1);
    auto ev = world.trace().of_kind("timescale");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["value"], 0.0);
    EXPECT_EQ(ev[1]["value"], 1.0);
    EXPECT_EQ(world.time_scale(), 1.0f);
}

struct StepCase {
    const char* name;
    float fps;
    int frames;
    float scale;
    std::uint64_t steps;
};

class PhysicsSteps : public GameTime, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, OneStepPerTwentyMillisecondsOfGameTime) {
    const StepCase& tc = GetParam();
    Probe* p = add_probe(world.create_object("Obj"), "P");
    std::uint64_t in_hook = 0;
    int most_in_a_frame = 0, this_frame = 0;
    p->at_physics = [&](Probe& self) {
        ++in_hook;
        ++this_frame;
        EXPECT_EQ(self.time().step_delta(), 0.02f);
    };
    world.set_time_scale(tc.scale);
    for (int i = 0; i < tc.frames; ++i) {
        this_frame = 0;
        world.frame(1.0f / tc.fps);
        most_in_a_frame = std::max(most_in_a_frame, this_frame);
    }
    EXPECT_EQ(world.time().physics_steps, tc.steps);
    EXPECT_EQ(in_hook, tc.steps);
    // Steps are spread over frames, never bunched beyond what one frame holds.
    float per_frame = tc.scale * std::min(1.0f / tc.fps, Time::kMaxFrameDelta) / 0.02f;
    EXPECT_LE(most_in_a_frame, static_cast<int>(std::ceil(per_frame)));
}

INSTANTIATE_TEST_SUITE_P(
    GameTime, PhysicsSteps,
    ::testing::Values(StepCase{"Fps50", 50, 500, 1, 500}, StepCase{"Fps60", 60, 600, 1, 500},
                      StepCase{"Fps30", 30, 300, 1, 500}, StepCase{"Fps144", 144, 1440, 1, 500},
                      StepCase{"Fps25", 25, 250, 1, 500}, StepCase{"Fps10", 10, 100, 1, 500},
                      StepCase{"Fps60HalfSpeed", 60, 600, 0.5f, 250},
                      StepCase{"Fps60DoubleSpeed", 60, 600, 2, 1000},
                      // Frames longer than a third of a second count as a third.
                      StepCase{"Fps1Clamped", 1, 30, 1, 500}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameTime, FiftyFramesASecondGiveExactlyOneStepEachFrame) {
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t before = world.time().physics_steps;
        world.frame(0.02f);
        ASSERT_EQ(world.time().physics_steps, before + 1) << "frame " << i;
    }
}

TEST_F(GameTime, SmoothedDeltaFollowsTheFrameTime) {
    run(200, 1.0f / 30.0f);
    EXPECT_NEAR(world.time().smooth_delta, 1.0f / 30.0f, 1e-5);
    run(200, 1.0f / 60.0f);
    EXPECT_NEAR(world.time().smooth_delta, 1.0f / 60.0f, 1e-5);
    EXPECT_EQ(world.time().frame, 400u);
}

}  // namespace
}  // namespace zd::test
