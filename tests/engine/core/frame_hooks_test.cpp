// The world calls a per-frame hook only on classes that override it. These
// tests pin that a class never misses a hook it does override, however it
// declares it, and that leaving hooks out keeps the frame's order and the
// order of components within each hook.
#include <gtest/gtest.h>

#include "engine/core/probe.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;
constexpr float kOneStep = 0.02f;  // a frame with exactly one physics step

// Each class writes "<label>:<hook>" for the hooks it overrides.
class Noting : public Component {
  public:
    std::string label;
    void note(const char* hook) { journal().add(label + ":" + hook); }
};

class FrameOnly : public Noting {
  public:
    void on_frame() override { note("frame"); }
};

class LateAndGui : public Noting {
  protected:
    void on_after_frame() override { note("after_frame"); }
    void on_gui() override { note("gui"); }
};

class PhysicsPrivately : public Noting {
  private:
    void on_physics_step() override { note("physics"); }
};

// Inherits LateAndGui's overrides and adds a frame update of its own.
class LateAndGuiAndFrame : public LateAndGui {
  protected:
    void on_frame() override { note("frame"); }
};

class Quiet : public Noting {};

static_assert(frame_hooks_of<Component>() == 0);
static_assert(frame_hooks_of<Quiet>() == 0);
static_assert(frame_hooks_of<FrameOnly>() == kHookFrame);
static_assert(frame_hooks_of<LateAndGui>() == (kHookAfterFrame | kHookGui));
static_assert(frame_hooks_of<PhysicsPrivately>() == kHookPhysicsStep);
static_assert(frame_hooks_of<LateAndGuiAndFrame>() == (kHookFrame | kHookAfterFrame | kHookGui));
static_assert(frame_hooks_of<Probe>() == kAllFrameHooks);

void register_hook_classes() {
    static bool done = [] {
        Registry::global().add<LateAndGuiAndFrame>("HookTestLateAndGuiAndFrame");
        Registry::global().add<Quiet>("HookTestQuiet");
        return true;
    }();
    (void)done;
}

class FrameHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        register_hook_classes();
        journal().take();
    }
    template <class T>
    T* add(const char* label) {
        T* c = world.create_object(label)->add_component<T>();
        c->label = label;
        return c;
    }
    World world;
};

TEST_F(FrameHooks, EachClassGetsExactlyTheHooksItOverridesInTheFramesOrder) {
    add<FrameOnly>("F");
    add<LateAndGui>("L");
    add<PhysicsPrivately>("P");
    add<Quiet>("Q");
    // Made by name, as scenes make components: the registration knows its hooks.
    const ClassInfo* info = Registry::global().find("HookTestLateAndGuiAndFrame");
    ASSERT_NE(info, nullptr);
    static_cast<Noting*>(world.create_object("N")->add_component(*info))->label = "N";

    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"P:physics", "F:frame", "N:frame", "L:after_frame", "N:after_frame", "L:gui", "N:gui"}));
    world.set_time_scale(0);  // no physics step; the rest goes on
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(), (Lines{"F:frame", "N:frame", "L:after_frame", "N:after_frame", "L:gui", "N:gui"}));
    EXPECT_EQ(world.live_component_count(), 5u) << "a component without hooks is live all the same";
}

// Within every hook, components run in the order they became live; one that
// goes and comes back runs after the others, in each of its hooks alike.
TEST_F(FrameHooks, OrderWithinAHookFollowsWhenComponentsBecameLive) {
    auto* a = add<LateAndGuiAndFrame>("A");
    add<FrameOnly>("B");
    add<LateAndGui>("C");
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"A:frame", "B:frame", "A:after_frame", "C:after_frame", "A:gui", "C:gui"}));

    a->set_enabled(false);
    a->set_enabled(true);
    world.frame(kOneStep);
    EXPECT_EQ(journal().take(),
              (Lines{"B:frame", "A:frame", "C:after_frame", "A:after_frame", "C:gui", "A:gui"}));

    // Switched off by a later frame update: its remaining hooks of the frame go too.
    auto* s = world.create_object("Switch")->add_component<Probe>("S");
    s->at_frame = [a](Probe&) { a->object().set_active(false); };
    world.frame(kOneStep);
    EXPECT_EQ(journal().of({"A", "B", "C"}), (Lines{"B:frame", "A:frame", "C:after_frame", "C:gui"}));
}

}  // namespace
}  // namespace zd::test
