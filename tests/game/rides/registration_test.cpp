// The names scenes and buttons use for the rides and the ambient world.
#include <gtest/gtest.h>

#include "common/class_contract.h"
#include "engine/anim/register.h"
#include "engine/nav/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "game/rides/register.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

// Fills the global registry with engine, rides and world classes and compares the names found
// there with fixed lists. The targets are resolved after the last registration, because a rides
// field such as rigi refers to a physics class. The lookups at the end rely on that step having
// run.
TEST(RidesAndWorldRegistration, NamesMatchTheScenes) {
    Registry& r = Registry::global();
    register_physics(r);
    register_nav(r);
    register_anim(r);
    register_render(r);
    game::register_game_rides(r);
    game::register_game_world(r);
    r.resolve_targets();
    expect_contracts({
        {"Force", {"rigi"}, {}, {}},
        {"Elephant_Ride",
         {"InteractButton",
          "Gameplay",
          "ElephantGameplay",
          "Task3",
          "Exit_Button",
          "Task4",
          "Actors",
          "fading",
          "dummyBoy",
          "dummygirl",
          "Boy",
          "Girl",
          "RideSubtitle1",
          "RideSubtitle2",
          "Controls",
          "Boy2",
          "Girl2",
          "BuyFood",
          "MoreTime",
          "endbtn",
          "ContinueBtn",
          "anim"},
         {"Interact_Functions", "More_Time", "Earn_Time", "End_Ride_Function"},
         {"Ask_For_Ride", "Exit_Ride"}},
        {"RandomMotion",
         {"MovementRang", "minTimeToKeepSameBehaviour", "MaxTimeToKeepSameBehaviour",
          "isThereAnyThingToEat", "EatingPosition", "distanceForFood", "myBehaviour", "timer"},
         {},
         {"myUpdate"}},
        {"RandomMaterial", {"mats"}, {}, {}},
    });
    // Comparing whole vectors fixes the order as well as the names: walking has index 0 and
    // sleeping index 6, so a behaviour inserted in between fails here.
    const FieldInfo* behaviour = r.find("RandomMotion")->field("myBehaviour");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->enum_names,
              (std::vector<std::string>{"walking", "goingToEat", "eating", "idle", "goingToSleep",
                                        "idleForSleep", "sleeping"}));
    // One target is a component class and the other, in lower case, an asset kind; the comparison
    // is case-sensitive.
    EXPECT_EQ(r.find("Force")->field("rigi")->target, "Rigidbody");
    EXPECT_EQ(r.find("RandomMaterial")->field("mats")->target, "material");
}

}  // namespace
}  // namespace zd::test
