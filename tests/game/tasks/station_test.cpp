// The shared station mechanism: who counts as the player body, the gated
// prompt's three answers, and the close-down steps on a station's object.
#include "game/tasks/station.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/trace/log.h"

namespace zd::test {
namespace {

namespace station = game::station;

// Calls the station helper functions directly on small hand-made objects, with no station
// component, player rig or ui involved. A test builds a collider with a chosen tag and some
// objects shown or hidden, calls a helper and reads the flags straight away. Only the guarded
// prompt test steps the world, because it needs a destroyed object to be really gone.
class StationHelpers : public ::testing::Test {
  protected:
    // Makes a new object on every call. The returned reference is to a component the world's
    // object owns, so it is good only while that object lives.
    Collider& body(const std::string& tag) {
        Object* o = world.create_object("Body");
        o->set_tag(tag);
        return *o->add_component<SphereCollider>();
    }
    // Sets the flag explicitly either way, so a test's starting state does not rest on the default
    // for new objects.
    Object* thing(const char* name, bool on) {
        Object* o = world.create_object(name);
        o->set_active(on);
        return o;
    }
    World world;
};

TEST_F(StationHelpers, OnlyTheExactPlayerTagCounts) {
    // Covers a difference in case, a trailing space and an empty tag, so a comparison that trims
    // or ignores case would fail.
    for (auto [tag, counts] :
         std::initializer_list<std::pair<const char*, bool>>{{"Player", true},
                                                             {"player", false},
                                                             {"Player ", false},
                                                             {"Untagged", false},
                                                             {"", false}}) {
        EXPECT_EQ(station::is_player_body(body(tag)), counts) << "'" << tag << "'";
    }
}

// The gated prompt: waiting shows the wait panel over the objective entry,
// ready swaps it for the prompt, half-arrived changes nothing; leaving hides
// both. Starting from the panel shown and the prompt hidden.
TEST_F(StationHelpers, GatedPrompt) {
    // The three flags are the states expected after the stay call, not the starting ones.
    struct Case {
        const char* name;
        station::Gate gate;
        bool task, wait, prompt;
    };
    // The undecided row expects exactly the starting state, which is how "changes nothing" gets
    // tested.
    for (Case c : {Case{"waiting", station::Gate::Waiting, false, true, false},
                   Case{"ready", station::Gate::Ready, true, false, true},
                   Case{"undecided", station::Gate::Undecided, true, true, false}}) {
        Object* task = thing("Task", true);
        // Starts shown so that the ready case has a panel to hide; the waiting case just has to
        // leave it on.
        Object* wait = thing("Wait", true);
        Object* prompt = thing("Prompt", false);
        station::gated_stay(body("Player"), c.gate, task, wait, prompt);
        EXPECT_EQ(task->active_self(), c.task) << c.name;
        EXPECT_EQ(wait->active_self(), c.wait) << c.name;
        EXPECT_EQ(prompt->active_self(), c.prompt) << c.name;

        // The flags must still match the row after a "Doctor" leaves; only the "Player" exit below
        // may clear them.
        station::gated_exit(body("Doctor"), wait, prompt);
        EXPECT_EQ(wait->active_self(), c.wait)
            << c.name << ": another body leaving changes nothing";
        station::gated_exit(body("Player"), wait, prompt);
        EXPECT_FALSE(wait->active_self()) << c.name;
        EXPECT_FALSE(prompt->active_self()) << c.name;
        EXPECT_EQ(task->active_self(), c.task) << c.name << ": the entry does not come back";
    }
    Object* task = thing("Task", true);
    // A player at a waiting gate would hide the entry, so its staying shown proves "Child1" is
    // ignored. The empty references stand for a station without panel or prompt.
    station::gated_stay(body("Child1"), station::Gate::Waiting, task, ObjectRef(), ObjectRef());
    EXPECT_TRUE(task->active_self());
}

// The plain prompt reports a missing prompt (once); the guarded one is silent.
TEST_F(StationHelpers, GuardedPromptIsSilentAboutAGoneButton) {
    std::vector<std::string> warnings;
    // Keeps warnings only, so other log output cannot upset the counts.
    int sink = add_log_sink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
    set_log_echo(false);
    Object* prompt = thing("Prompt", false);
    ObjectRef ref(prompt);
    world.destroy(prompt);
    // The frame lets the destruction take effect; the assertion after it confirms that the
    // reference now reads as empty.
    world.frame(0.02f);
    ASSERT_TRUE(ref.empty());
    Collider& player = body("Player");
    station::guarded_stay(player, ref);
    station::guarded_exit(player, ref);
    EXPECT_TRUE(warnings.empty());
    station::prompt_stay(player, ref);
    station::prompt_exit(player, ref);
    // Stay and exit both meet the missing prompt, yet one warning is expected for the two calls
    // together.
    EXPECT_EQ(warnings.size(), 1u);
    // The sink writes to a local vector by reference, so it has to be removed before the test
    // returns.
    remove_log_sink(sink);
    set_log_echo(true);
}

TEST_F(StationHelpers, CloseDownSteps) {
    Object* s = world.create_object("Station");
    // The solid box is added first on purpose: a helper that simply took the first box would
    // switch off the wrong one.
    auto* solid = s->add_component<BoxCollider>();
    auto* trigger = s->add_component<BoxCollider>();
    trigger->isTrigger = true;
    // Creation order sets the child order, so the marker is child 0 and Second is child 1, the two
    // that hide_markers has to cover.
    Object* marker = world.create_object("Marker", s);
    Object* second = world.create_object("Second", s);
    Object* third = world.create_object("Third", s);
    Object* trail = world.create_object("Trail", s);
    Object* beacon = world.create_object("Beacon", s);

    station::disable_trigger(*s);
    EXPECT_FALSE(trigger->enabled());
    EXPECT_TRUE(solid->enabled()) << "the trigger volume, not the first box";

    station::hide_ground_marker(*s);
    EXPECT_FALSE(marker->active_self());
    EXPECT_TRUE(second->active_self());
    EXPECT_FALSE(trail->active_self()) << "the trail to a station goes with its marker";
    EXPECT_FALSE(beacon->active_self()) << "and so does the beacon over it";
    station::hide_markers(*s);
    EXPECT_FALSE(second->active_self());
    // Hiding stops after the second child, apart from the trail and beacon; other children of a
    // station stay visible.
    EXPECT_TRUE(third->active_self());

    Object* bare = world.create_object("Bare");  // no box, no children: nothing to do
    // There is nothing to assert for the bare object: getting through both calls without a crash
    // is the check.
    station::disable_trigger(*bare);
    station::hide_markers(*bare);
}

}  // namespace
}  // namespace zd::test
