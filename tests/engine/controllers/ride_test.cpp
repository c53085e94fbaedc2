// The bike leaning into turns and the ride's destination volume.
#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/ride_destination.h"
#include "engine/physics/physics_fixture.h"

namespace zd::test {
namespace {

// Both tests build on rig(): a root that carries the controller and a child body that the
// controller tilts, driven through the input axes. tilt() reads the child's local rotation, so
// turning the root does not count as leaning.
class Ride : public PhysicsTest {
  protected:
    Object* rig() {
        Object* r = world.create_object("Bike");
        r->set_tag("Player");
        lean = world.create_object("Lean", r);
        bike = r->add_component<BicycleController>();
        bike->leanBody = lean;
        return r;
    }
    // Degrees the lean body is tilted about the bike's forward, towards its right (+x) positive.
    float tilt() const { return glm::degrees(std::asin(glm::clamp((lean->local_rotation() * kUp).x, -1.0f, 1.0f))); }
    // This and lean follow the rig made last; an earlier rig stays in the world but is no longer
    // reached through them.
    BicycleController* bike = nullptr;
    Object* lean = nullptr;
};

TEST_F(Ride, LeansIntoTurnsOnlyWhileRolling) {
    ground();
    rig();
    input->set_axis("Horizontal", 1);
    seconds(1);
    EXPECT_NEAR(tilt(), 0, 1e-3f) << "standing still it stays upright";
    input->set_axis("Vertical", 1);
    seconds(2.5f);  // 7.5 m/s of 8
    // The lean is expected to scale with speed: at 7.5 of 8 m/s it is about 94% of leanAngle,
    // within one degree.
    EXPECT_NEAR(bike->lean(), bike->leanAngle * bike->speed() / bike->maxSpeed, 1.0f);
    EXPECT_GT(tilt(), 8) << "leaning right into a right turn";
    input->set_axis("Horizontal", -1);
    seconds(1.5f);
    EXPECT_LT(tilt(), -8);
    input->set_axis("Horizontal", 0);
    seconds(1.5f);
    EXPECT_NEAR(tilt(), 0, 0.5f) << "upright again going straight";
}

TEST_F(Ride, DestinationSwitchesOnceForTheRiderOnly) {
    ground();
    Object* end = box("End", {0, 1, 10}, {6, 2, 2}, true);
    Object* show = world.create_object("Walk");
    show->set_active(false);
    Object* hide = world.create_object("Objective");
    auto* dest = end->add_component<RideDestination>();
    dest->show.push_back(show);
    dest->hide.push_back(hide);
    // Someone else rolling through changes nothing.
    Object* other = rig();
    // rig() tags every bike as Player, so the tag has to come off before this one rolls.
    other->set_tag("Untagged");
    other->set_position({0, 0, 8});
    input->set_axis("Vertical", 1);
    seconds(2);
    // The volume is centred at z = 10, so getting beyond 12 shows the bike went through; without
    // this the checks below could pass with nothing tested.
    EXPECT_GT(other->position().z, 12);
    EXPECT_FALSE(dest->reached);
    EXPECT_FALSE(show->active_self());
    // The Vertical axis is still 1, so this bike rolls forward without further input.
    Object* rider = rig();
    rider->set_position({2, 0, 6});
    seconds(2);
    EXPECT_TRUE(dest->reached);
    EXPECT_TRUE(show->active_self());
    EXPECT_FALSE(hide->active_self());
    // Reached once: what the game changes afterwards stays changed.
    hide->set_active(true);
    rider->set_position({2, 0, 6});
    seconds(2);
    EXPECT_TRUE(hide->active_self());
}

}  // namespace
}  // namespace zd::test
