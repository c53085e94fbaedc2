// Delayed calls: when they fire, what they survive and what drops them.
#include <gtest/gtest.h>

#include "engine/core/runner.h"

namespace zd::test {
namespace {


class DelayedCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        register_runner();
        journal().take();
        parent = world.create_object("Parent");
        obj = world.create_object("Obj", parent);
        runner = add_runner(obj);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
    World world;
    Object* parent = nullptr;
    Object* obj = nullptr;
    Runner* runner = nullptr;
};

TEST_F(DelayedCalls, FireAfterTheirDelayInGameTime) {
    runner->invoke("Ping", 0.5f);
    EXPECT_TRUE(runner->is_invoking("Ping"));
    EXPECT_FALSE(runner->is_invoking("Chain"));
    run(29);
    EXPECT_EQ(runner->pings, 0);
    run(1);
    EXPECT_EQ(runner->pings, 1);
    EXPECT_FALSE(runner->is_invoking());
    run(60);
    EXPECT_EQ(runner->pings, 1) << "one call, one firing";

    runner->invoke("Ping", 0.1f);
    runner->invoke("Chain", 0.1f);
    runner->cancel_invoke("Ping");
    run(6);
    EXPECT_EQ(runner->pings, 1);
    EXPECT_EQ(journal().count("R:chain"), 1u);
    EXPECT_TRUE(runner->is_invoking("Chain")) << "it called itself again";
    runner->cancel_invoke();
    run(10);
    EXPECT_EQ(journal().count("R:chain"), 1u);
}

TEST_F(DelayedCalls, ZeroDelayFiresNextFrameNotThisOne) {
    Probe* p = add_probe(world.create_object("Caller"), "P");
    run(1);
    p->at_frame = [this](Probe& self) {
        runner->invoke("Ping", 0);
        self.at_frame = nullptr;
    };
    run(1);
    EXPECT_EQ(runner->pings, 0);
    run(1);
    EXPECT_EQ(runner->pings, 1);

    // A call that schedules itself again with no delay fires once a frame.
    journal().take();
    runner->invoke("Chain", 0);
    run(5);
    EXPECT_EQ(journal().count("R:chain"), 5u);
}

enum class Meanwhile { DeactivateObject, DeactivateParent, DisableComponent };

class SurvivesDeactivation : public DelayedCalls,
                             public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(SurvivesDeactivation, StillFires) {
    runner->invoke("Ping", 0.1f);
    run(2);
    switch (GetParam()) {
        case Meanwhile::DeactivateObject:
            obj->set_active(false);
            break;
        case Meanwhile::DeactivateParent:
            parent->set_active(false);
            break;
        case Meanwhile::DisableComponent:
            runner->set_enabled(false);
            break;
    }
    run(10);
    EXPECT_EQ(runner->pings, 1);
}

INSTANTIATE_TEST_SUITE_P(DelayedCalls, SurvivesDeactivation,
                         ::testing::Values(Meanwhile::DeactivateObject, Meanwhile::DeactivateParent,
                                           Meanwhile::DisableComponent));

TEST_F(DelayedCalls, DroppedWithDestruction) {
    runner->invoke("Ping", 0.1f);
    run(2);
    world.destroy(parent);  // children go with their parents
    run(20);
    EXPECT_EQ(journal().count("R:ping"), 0u);
    EXPECT_EQ(world.scheduler().call_count(), 0u);
}

// The object is destroyed by another component in the frame update of the
// frame in which the call is due; the calls phase comes later in that frame.
TEST_F(DelayedCalls, DroppedWhenDestroyedInTheFrameItIsDue) {
    runner->invoke("Ping", 0.05f);
    Probe* p = add_probe(world.create_object("Killer"), "K");
    p->at_frame = [this](Probe& self) {
        if (world.time().game + 1e-6 < 0.05) return;
        world.destroy(obj);
        self.at_frame = nullptr;
    };
    run(10);
    EXPECT_EQ(journal().count("R:ping"), 0u);
}

// A removed component is destroyed at the end of the frame; its calls and
// sequences end when it is removed, like a destroyed object's.
TEST_F(DelayedCalls, RemovedComponentKeepsNoCallsOrSequences) {
    runner->invoke("Ping", 0);
    runner->start_sequence("Ticker");
    run(1);
    EXPECT_EQ(runner->pings, 1);
    runner->invoke("Ping", 0);
    int ticks = runner->ticks;
    obj->remove_component(runner);
    EXPECT_FALSE(runner->is_invoking());
    EXPECT_EQ(runner->ticks, ticks);
    runner->invoke("Ping", 0);  // refused: the component is on its way out
    EXPECT_FALSE(runner->is_invoking());
    run(1);
    EXPECT_EQ(journal().count("R:ping"), 1u);
    EXPECT_EQ(world.scheduler().sequence_count(), 0u);
    EXPECT_EQ(world.scheduler().call_count(), 0u);
}

TEST_F(DelayedCalls, UnknownOperationIsReportedNotFatal) {
    LogCatcher errors(LogLevel::Error);
    runner->invoke("NoSuchOperation", 0);
    // Reported where it is written, and never pending.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("NoSuchOperation"), std::string::npos);
    EXPECT_FALSE(runner->is_invoking());
    run(2);
    EXPECT_EQ(errors.lines.size(), 1u);
}

// Destroyed at once (as a scene change does) rather than at the end of the
// frame: nothing cancels the calls, yet they are dropped all the same.
TEST_F(DelayedCalls, DroppedWithImmediateDestructionToo) {
    runner->invoke("Ping", 5.0f);
    Runner* other = add_runner(world.create_object("Other"), "O");
    other->invoke("Ping", 0.05f);
    run(1);
    world.destroy_immediate(parent);
    run(1);
    EXPECT_EQ(world.scheduler().call_count(), 1u) << "the other object's call is still pending";
    run(5);
    EXPECT_EQ(other->pings, 1);
    EXPECT_EQ(world.scheduler().call_count(), 0u);
}

// Cancelled while time stands still: gone at the next calls phase, not kept
// until time runs again.
TEST_F(DelayedCalls, CancelledWhileFrozenIsDroppedAtOnce) {
    runner->invoke("Ping", 0.1f);
    runner->invoke("Chain", 0.2f);
    world.set_time_scale(0);
    run(1);
    runner->cancel_invoke("Ping");
    run(1);
    EXPECT_EQ(world.scheduler().call_count(), 1u);
    EXPECT_TRUE(runner->is_invoking("Chain"));
    world.set_time_scale(1);
    run(20);
    EXPECT_EQ(runner->pings, 0);
    EXPECT_GE(journal().count("R:chain"), 1u);
}

// Tests and tools register classes again; a call pending from before still
// runs the operation it was scheduled with.
TEST_F(DelayedCalls, SurvivesTheClassBeingRegisteredAgain) {
    runner->invoke("Ping", 0.05f);
    Registry::global().add<Runner>("Runner");
    run(5);
    EXPECT_EQ(runner->pings, 1);
}

// Each component's calls are kept apart from the others' while calls of all
// of them fire, are cancelled, reschedule themselves and lose their owners in
// between: cancelling or asking about one component's calls touches only its own.
TEST_F(DelayedCalls, EachComponentKeepsItsOwnCallsAsOthersComeAndGo) {
    Runner* a = add_runner(world.create_object("A"), "A");
    Runner* b = add_runner(world.create_object("B"), "B");
    Runner* c = add_runner(world.create_object("C"), "C");
    a->invoke("Ping", 0.1f);
    b->invoke("Ping", 0.1f);
    c->invoke("Ping", 0.5f);
    a->invoke("Chain", 0);
    b->invoke("Ping", 0.5f);
    c->invoke("Ping", 0.1f);
    b->invoke("Chain", 0.5f);
    run(7);  // the three short ones have fired; A's chain has run every frame
    EXPECT_EQ(a->pings + b->pings + c->pings, 3);
    b->cancel_invoke("Ping");
    EXPECT_FALSE(b->is_invoking("Ping"));
    EXPECT_TRUE(b->is_invoking("Chain"));
    EXPECT_TRUE(a->is_invoking("Chain"));
    EXPECT_TRUE(c->is_invoking("Ping"));
    world.destroy_immediate(&a->object());
    run(1);
    c->invoke("Chain", 1.0f);
    c->cancel_invoke("Chain");
    EXPECT_TRUE(c->is_invoking("Ping"));
    EXPECT_FALSE(c->is_invoking("Chain"));
    b->invoke("Ping", 0.2f);
    run(30);
    EXPECT_EQ(b->pings, 2) << "the first and the one after the cancel";
    EXPECT_EQ(c->pings, 2);
    EXPECT_GE(journal().count("B:chain"), 1u);
    b->cancel_invoke();
    EXPECT_FALSE(b->is_invoking());
    EXPECT_FALSE(c->is_invoking());
}

}  // namespace
}  // namespace zd::test
