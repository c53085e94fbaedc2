// The order in which components hear about their lives: created, enabled,
// first active, per-frame hooks, disabled, destroyed; also for objects that
// become active in the middle of a frame and for copies.
#include <gtest/gtest.h>

#include "engine/core/probe.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;
// The expected lists hold one physics line per frame, so they depend on this length.
constexpr float kOneStep = 0.02f;  // a frame with exactly one physics step

// Holds a world for one test and starts it with an empty journal. Most expectations compare
// complete lists of lines, so a leftover line or an extra call would fail them.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        journal().take();
    }
    World world;
};

TEST_F(Lifecycle, WholeLifeOfAComponentInOrder) {
    Object* a = world.create_object("A");
    add_probe(a, "A");
    // Both lines are there before any frame has run: adding a component to an active object tells
    // it at once, while first_active waits for the next frame.
    EXPECT_EQ(journal().take(), (Lines{"A:created", "A:enabled"}));

    world.frame(kOneStep);
    // First active precedes every update hook, physics steps included.
    EXPECT_EQ(journal().take(),
              (Lines{"A:first_active", "A:physics", "A:frame", "A:after_frame", "A:gui"}));
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), (Lines{"A:physics", "A:frame", "A:after_frame", "A:gui"}));

    // Switching off is heard inside the call, and the frame after it brings no hooks at all.
    a->set_active(false);
    EXPECT_EQ(journal().take(), (Lines{"A:disabled"}));
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), Lines{});
    a->set_active(true);  // not created again, no second first-active
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"A:enabled", "A:physics", "A:frame", "A:after_frame", "A:gui"}));

    world.destroy(a);
    EXPECT_EQ(journal().take(), Lines{}) << "destruction waits for the end of the frame";
    // The object marked for destruction still goes through this whole frame, and hears disabled
    // before destroyed once the hooks are done.
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), (Lines{"A:physics", "A:frame", "A:after_frame", "A:gui",
                                       "A:disabled", "A:destroyed"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
    // An unborn object doesn't tell its components anything yet, which leaves room to disable the
    // probe first. On a living object, adding it would already have written the enabled line.
    Object* a = world.create_unborn("A");
    Probe* p = add_probe(a, "A");
    p->set_enabled(false);
    // Coming to life tells even a disabled component that it is created, but enabled and
    // first_active are held back until it is switched on.
    world.bring_to_life(a);
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), (Lines{"A:created"}));

    p->set_enabled(true);
    EXPECT_EQ(journal().take(), (Lines{"A:enabled"}));
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"A:first_active", "A:physics", "A:frame", "A:after_frame", "A:gui"}));

    // Object inactive while the component is disabled: nothing to tell either way.
    p->set_enabled(false);
    // The component is already disabled, so turning its object off and on adds no lines; the
    // single one expected comes from set_enabled.
    a->set_active(false);
    a->set_active(true);
    EXPECT_EQ(journal().take(), (Lines{"A:disabled"}));
}

TEST_F(Lifecycle, FirstActiveWaitsWhenDeactivatedBeforeItsTurn) {
    Object* a = world.create_object("A");
    add_probe(a, "A");
    a->set_active(false);  // queued for its first-active call, then gone
    world.frame(kOneStep);
    // Going on, off and on again could queue the component more than once. The frame must still
    // make exactly one first-active call, and the count after the following frame shows that none
    // was left over.
    a->set_active(true);
    a->set_active(false);
    a->set_active(true);
    journal().take();
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"A:first_active", "A:physics", "A:frame", "A:after_frame", "A:gui"}));
    world.frame(kOneStep);
    EXPECT_EQ(journal().count("A:first_active"), 0u);
}

// A component is created when its object is first active in the hierarchy, not when it is added.
// One that never got that far has no created line, and so gets no destroyed line either.
TEST_F(Lifecycle, InactiveParentHoldsBackChildrenAndNeverCreatedMeansNeverDestroyed) {
    Object* parent = world.create_object("Parent");
    parent->set_active(false);
    Object* child = world.create_object("Child", parent);
    add_probe(parent, "P");
    add_probe(child, "C");
    Object* never = world.create_object("Never");
    never->set_active(false);
    add_probe(never, "N");
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), Lines{});

    parent->set_active(true);  // parents hear first
    EXPECT_EQ(journal().take(), (Lines{"P:created", "P:enabled", "C:created", "C:enabled"}));
    parent->set_active(false);
    EXPECT_EQ(journal().take(), (Lines{"P:disabled", "C:disabled"}));
    // The child's own flag was never touched; it is inactive purely through its parent, which is
    // why switching the parent on was enough to wake it.
    EXPECT_TRUE(child->active_self());
    EXPECT_FALSE(child->active_in_hierarchy());

    world.destroy(never);
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), Lines{});
}

// Another component ("X") activates B at some point of frame N.
enum class ActivateIn { FirstActive, PhysicsStep, FrameUpdate, AfterFrame };

// One moment of activation, with the lines B should write in the frame where it happens and in the
// frame after.
struct MidFrameCase {
    const char* name;
    ActivateIn where;
    Lines b_in_frame_n;
    Lines b_in_frame_n1;
};

// Lifecycle already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MidFrameActivation : public Lifecycle, public ::testing::WithParamInterface<MidFrameCase> {};

TEST_P(MidFrameActivation, FirstActiveComesBeforeAnyUpdateOfTheNewcomer) {
    const MidFrameCase& tc = GetParam();
    Object* b = world.create_object("B");
    b->set_active(false);
    add_probe(b, "B");
    world.frame(kOneStep);

    // X is made after the first frame so that its own first-active call falls into the frame under
    // test; otherwise the FirstActive case could never fire.
    Probe* x = add_probe(world.create_object("X"), "X");
    // The hook stays set and may run again in the next frame. B is active by then, and the
    // expected lists have no second enabled line.
    auto activate = [b](Probe&) { b->set_active(true); };
    switch (tc.where) {
        case ActivateIn::FirstActive:
            x->at_first_active = activate;
            break;
        case ActivateIn::PhysicsStep:
            x->at_physics = activate;
            break;
        case ActivateIn::FrameUpdate:
            x->at_frame = activate;
            break;
        case ActivateIn::AfterFrame:
            x->at_after_frame = activate;
            break;
    }
    journal().take();
    world.frame(kOneStep);
    // Picks out B's lines and leaves X's aside. The journal is emptied afterwards so that the next
    // frame is judged alone.
    EXPECT_EQ(journal().of({"B"}), tc.b_in_frame_n);
    journal().take();
    world.frame(kOneStep);
    EXPECT_EQ(journal().of({"B"}), tc.b_in_frame_n1);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, MidFrameActivation,
    ::testing::Values(
        MidFrameCase{"DuringFirstActive",
                     ActivateIn::FirstActive,
                     {"B:created", "B:enabled", "B:first_active", "B:physics", "B:frame",
                      "B:after_frame", "B:gui"},
                     {"B:physics", "B:frame", "B:after_frame", "B:gui"}},
        // Its first-active call comes after the physics steps, still before the frame updates.
        MidFrameCase{
            "DuringPhysicsStep",
            ActivateIn::PhysicsStep,
            {"B:created", "B:enabled", "B:first_active", "B:frame", "B:after_frame", "B:gui"},
            {"B:physics", "B:frame", "B:after_frame", "B:gui"}},
        // Too late for this frame's updates; starts at the top of the next one.
        MidFrameCase{"DuringFrameUpdate",
                     ActivateIn::FrameUpdate,
                     {"B:created", "B:enabled"},
                     {"B:first_active", "B:physics", "B:frame", "B:after_frame", "B:gui"}},
        MidFrameCase{"DuringAfterFrame",
                     ActivateIn::AfterFrame,
                     {"B:created", "B:enabled"},
                     {"B:first_active", "B:physics", "B:frame", "B:after_frame", "B:gui"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Lifecycle, CopyOfALiveTemplateIsCreatedAtOnceAndStartsNextFrame) {
    // A template that never lives itself, like a prefab kept for copying.
    Object* star = world.create_unborn("Star");
    // The probes sit on an unborn tree, so neither adding them nor running a frame writes a line.
    add_probe(star, "Star");
    add_probe(world.create_unborn("Glow", star), "Glow");
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), Lines{});

    Probe* x = add_probe(world.create_object("X"), "X");
    world.frame(kOneStep);
    // The note comes right after the copying, so "X:spawned" standing behind the four created and
    // enabled lines proves that those were written inside instantiate. Clearing the hook keeps it
    // to one copy.
    x->at_frame = [&](Probe& self) {
        world.instantiate(*star);
        self.note("spawned");
        self.at_frame = nullptr;
    };
    journal().take();
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"X:physics", "X:frame", "Star:created", "Star:enabled", "Glow:created",
                     "Glow:enabled", "X:spawned", "X:after_frame", "X:gui"}));
    world.frame(kOneStep);
    // The copy was made during the frame updates, too late to take part in that frame, so its
    // first-active call opens this one.
    EXPECT_EQ(journal().of({"Star"}), (Lines{"Star:first_active", "Star:physics", "Star:frame",
                                             "Star:after_frame", "Star:gui"}));
}

TEST_F(Lifecycle, CopyOfAnInactiveTemplateWaitsUntilMadeActive) {
    Object* tpl = world.create_object("Fruit");
    add_probe(tpl, "Fruit");
    tpl->set_active(false);
    journal().take();

    // The copy takes over the cleared active flag, so it isn't created yet. It shares the probe
    // name with the template, and a template that woke up too would show as doubled lines.
    Object* copy = world.instantiate(*tpl);
    EXPECT_FALSE(copy->active_self());
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), Lines{});
    copy->set_active(true);
    EXPECT_EQ(journal().take(), (Lines{"Fruit:created", "Fruit:enabled"}));
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), (Lines{"Fruit:first_active", "Fruit:physics", "Fruit:frame",
                                       "Fruit:after_frame", "Fruit:gui"}));
}

TEST_F(Lifecycle, RemovedComponentStopsAtOnceAndIsDestroyedAtEndOfFrame) {
    Object* a = world.create_object("A");
    Probe* keep = add_probe(a, "Keep");
    Probe* gone = add_probe(a, "Gone");
    world.frame(kOneStep);
    // Keep was added first and its frame hook runs before Gone's. Gone has had its physics step by
    // then but gets no frame, after_frame or gui call: it hears disabled, and destroyed follows.
    keep->at_frame = [gone](Probe& self) {
        self.object().remove_component(gone);
        self.at_frame = nullptr;
    };
    journal().take();
    world.frame(kOneStep);
    EXPECT_EQ(journal().of({"Gone"}), (Lines{"Gone:physics", "Gone:disabled", "Gone:destroyed"}));
    EXPECT_EQ(a->components().size(), 1u);
    EXPECT_EQ(a->get_component<Probe>(), keep);
}

}  // namespace
}  // namespace zd::test
