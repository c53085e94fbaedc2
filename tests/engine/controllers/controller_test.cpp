// The character and bicycle controllers: input relative to the camera, walls
// that stop and deflect them, triggers that see them, and the cameras.
#include "engine/controllers/bicycle_camera.h"
#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/follow_camera.h"
#include "engine/controllers/third_person_controller.h"
#include "engine/physics/physics_fixture.h"

namespace zd::test {
namespace {

// Drives the walking and cycling controllers through a stepped world: a test places objects, sets
// the input axes, lets time run with frames() or seconds(), then reads back positions, headings
// and logged contacts. An axis keeps its value until a test sets it again, so one stick() call
// moves the body through several waits. player() and rig() also leave the newest controller in a
// member, so a test that builds two must hold on to the returned objects.
class Controllers : public PhysicsTest {
  protected:
    Object* player(vec3 at = {0, 0, 0}) {
        Object* p = world.create_object("Player");
        p->set_tag("Player");
        p->set_position(at);
        walker = p->add_component<ThirdPersonController>();
        return p;
    }
    void stick(float h, float v) {
        input->set_axis("Horizontal", h);
        input->set_axis("Vertical", v);
    }
    ThirdPersonController* walker = nullptr;
};

TEST_F(Controllers, WalksOnTheGroundAndStaysOnIt) {
    ground();
    Object* p = player({0, 0.5f, 0});  // dropped from a little above
    stick(0, 1);
    seconds(1);
    EXPECT_NEAR(p->position().y, 0, 0.02f);
    EXPECT_TRUE(walker->grounded());
    // One second at full stick covers about 4 m, so this pins the default walking speed as well.
    EXPECT_NEAR(p->position().z, 4, 0.3f) << "about speed x time";
    EXPECT_NEAR(p->position().x, 0, 1e-3f);
    EXPECT_NEAR(glm::dot(p->forward(), kForward), 1, 1e-3f) << "it faces where it walks";
    // player() adds only the controller, so a Rigidbody found here came with it; kinematic means
    // the controller moves the body, not forces.
    ASSERT_NE(p->get_component<Rigidbody>(), nullptr);
    EXPECT_TRUE(p->get_component<Rigidbody>()->isKinematic);
}

TEST_F(Controllers, StickIsTurnedByTheCameraHeading) {
    ground();
    Object* cam = world.create_object("Camera");
    // A yaw of 90 turns forward from +Z to +X, so a stick pushed straight ahead must give x and
    // leave z at 0.
    cam->set_euler({20, 90, 0});  // looking down a little, towards +X
    Object* p = player();
    walker->cameraTransform = cam;
    stick(0, 1);
    seconds(0.5f);
    EXPECT_GT(p->position().x, 1.5f);
    EXPECT_NEAR(p->position().z, 0, 1e-3f);
}

TEST_F(Controllers, WallStopsTheBodyAndItSlidesAlongWhenMovingAtASlant) {
    struct Case {
        const char* name;
        vec2 stick;
        // A lower bound only: about zero for the straight case, which must not drift, and 2 m for
        // the slant, which must keep moving sideways while z is held.
        float min_x;  // where it gets to along the wall
    };
    const Case cases[] = {{"straight at it", {0, 1}, -0.01f}, {"at a slant", {1, 1}, 2.0f}};
    ground();
    box("Wall", {0, 1.5f, 3}, {20, 3, 0.4f});  // its near face at z = 2.8
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* p = player();
        stick(c.stick.x, c.stick.y);
        seconds(3);
        // Restated here, not read from the controller, so it must change along with the default
        // radius. The body's centre should rest at 2.8 - 0.3 = 2.5.
        float radius = 0.3f;
        EXPECT_LE(p->position().z, 2.8f - radius + 0.01f);
        EXPECT_GE(p->position().z, 2.8f - radius - 0.05f) << "it walked up to the wall";
        EXPECT_GE(p->position().x, c.min_x);
        if (c.stick.x == 0) {
            EXPECT_NEAR(p->position().x, 0, 0.01f);
        }
        EXPECT_NEAR(p->position().y, 0, 0.02f);
        // Removed at once, so the next case's player starts from the origin with no earlier body
        // in its way.
        world.destroy_immediate(p);
    }
}

TEST_F(Controllers, HiddenControlsOverlayStopsInput) {
    ground();
    Object* overlay = world.create_object("Controls");
    Object* p = player();
    walker->controls = overlay;
    stick(0, 1);
    // Hidden before the first frame runs, with the stick already at full. The stick is never
    // touched again, so the later movement comes from showing the overlay alone.
    overlay->set_active(false);
    seconds(0.5f);
    EXPECT_NEAR(p->position().z, 0, 1e-3f);
    overlay->set_active(true);
    seconds(0.5f);
    EXPECT_GT(p->position().z, 1.0f);
}

// Trigger volumes do not block the body, and they see it go in and out.
TEST_F(Controllers, WalksThroughTriggersThatSeeIt) {
    ground();
    Object* station = box("Station", {0, 1, 2}, {2, 2, 1}, true);
    log_on(station);
    Object* p = player();
    stick(0, 1);
    seconds(2);
    // The trigger spans z 1.5 to 2.5; a body it blocked would never get past 6.
    EXPECT_GT(p->position().z, 6);
    EXPECT_EQ(count(lines, "Station:enter:Player"), 1u);
    EXPECT_EQ(count(lines, "Station:exit:Player"), 1u);
    EXPECT_GT(count(lines, "Station:stay:Player"), 5u);
}

// Walking into a solid object is a contact that begins once and ends when the
// body walks away (the look-inside prompt works this way).
TEST_F(Controllers, TouchingAWallIsOneContact) {
    ground();
    Object* wall = box("Wall", {0, 1.5f, 3}, {20, 3, 0.4f});
    log_on(wall);
    Object* p = player();
    stick(0, 1);
    seconds(2);
    // With the stick released nothing pushes into the wall any more, yet the contact has to last.
    stick(0, 0);
    seconds(1);
    EXPECT_EQ(count(lines, "Wall:begin:Player"), 1u);
    EXPECT_EQ(count(lines, "Wall:end:Player"), 0u) << "standing against it stays in contact";
    stick(0, -1);
    seconds(1);
    EXPECT_LT(p->position().z, 1.5f);
    EXPECT_EQ(count(lines, "Wall:begin:Player"), 1u);
    EXPECT_EQ(count(lines, "Wall:end:Player"), 1u);
}

TEST_F(Controllers, KeepsItsHeightWithNoGroundBelow) {
    // There is no ground() here on purpose: a second of free fall would drop the body almost 5 m.
    Object* p = player({0, 3, 0});
    seconds(1);
    EXPECT_NEAR(p->position().y, 3, 1e-4f);
}

TEST_F(Controllers, StandsStillAtTimeScaleZero) {
    ground();
    Object* p = player();
    stick(0, 1);
    world.set_time_scale(0);
    seconds(1);
    // Compared exactly, since no time passes and so not even a tiny step is allowed.
    EXPECT_EQ(p->position(), vec3(0));
}

TEST_F(Controllers, FollowCameraTrailsItsTargetAfterTheFrame) {
    ground();
    Object* p = player();
    Object* cam = world.create_object("Camera");
    auto* follow = cam->add_component<FollowCamera>();
    follow->target = p;
    follow->offset = {0, 2, -4};
    frames(1);
    // The offset can be added unrotated because the player faces +Z throughout this test.
    EXPECT_NEAR(glm::distance(cam->position(), p->position() + vec3(0, 2, -4)), 0, 1e-3f)
        << "joins a new target at once";
    stick(0, 1);
    seconds(1);
    float lag = glm::distance(cam->position(), p->position() + vec3(0, 2, -4));
    // The lower bound shows that the camera eases after a moving target, the upper one that it
    // keeps up.
    EXPECT_GT(lag, 0.05f);
    EXPECT_LT(lag, 2.0f);
    stick(0, 0);
    seconds(3);
    EXPECT_NEAR(glm::distance(cam->position(), p->position() + vec3(0, 2, -4)), 0, 0.01f);
    vec3 to_target = glm::normalize(p->position() + follow->lookOffset - cam->position());
    EXPECT_NEAR(glm::dot(cam->forward(), to_target), 1, 1e-3f);
}

class Bicycles : public PhysicsTest {
  protected:
    Object* rig(const std::string& name, vec3 at = {0, 0, 0}) {
        Object* r = world.create_object(name);
        r->set_position(at);
        // A child of the rig, so its local rotation shows its own spin apart from the rig's
        // movement.
        wheel = world.create_object("FrontWheel", r);
        wheel->set_local_position({0, 0.35f, 0.6f});
        bike = r->add_component<BicycleController>();
        bike->wheels.push_back(wheel);
        return r;
    }
    BicycleController* bike = nullptr;
    Object* wheel = nullptr;
};

TEST_F(Bicycles, PedalsForwardAndSpinsTheWheels) {
    ground();
    Object* r = rig("GirlBike");
    input->set_axis("Vertical", 1);
    seconds(2);
    EXPECT_NEAR(bike->speed(), 6, 0.1f) << "accelerating at 3 m/s² for 2 s";
    // From rest, half of 3 x 2² is 6 m, which happens to equal the speed reached.
    EXPECT_NEAR(r->position().z, 6, 0.3f);
    EXPECT_NEAR(r->position().x, 0, 1e-3f);
    EXPECT_GT(angle_degrees(wheel->local_rotation(), quat(1, 0, 0, 0)), 1.0f);

    input->set_axis("Vertical", 0);
    seconds(10);
    EXPECT_NEAR(bike->speed(), 0, 1e-4f) << "it coasts to a stop";
    // Speed reading zero would not reveal a creeping rig, so the position is watched for another
    // second.
    float stopped = r->position().z;
    seconds(1);
    EXPECT_NEAR(r->position().z, stopped, 1e-4f);
}

TEST_F(Bicycles, SteersOnlyWhileRolling) {
    ground();
    Object* r = rig("BoyBike");
    input->set_axis("Horizontal", 1);
    seconds(1);
    EXPECT_NEAR(angle_degrees(r->rotation(), quat(1, 0, 0, 0)), 0, 1e-3f)
        << "no turning at a standstill";
    // The steering is still held from before, so rolling is the only thing that changes.
    input->set_axis("Vertical", 1);
    seconds(2);
    EXPECT_GT(r->forward().x, 0.5f) << "steering right turns it towards +X";
    EXPECT_GT(r->position().x, 0.5f);
    EXPECT_NEAR(r->forward().y, 0, 1e-4f);
}

TEST_F(Bicycles, WallStopsTheBike) {
    ground();
    box("Wall", {0, 1.5f, 4}, {20, 3, 0.4f});
    Object* r = rig("GirlBike");
    input->set_axis("Vertical", 1);
    seconds(4);
    // The wall's near face is at 4 - 0.2 = 3.8, so the rig's origin must stop between 3.3 and
    // 3.41.
    EXPECT_LT(r->position().z, 3.8f - 0.39f);
    EXPECT_GT(r->position().z, 3.8f - 0.5f);
    EXPECT_LT(bike->speed(), 0.5f) << "the wall took its speed";
}

TEST_F(Bicycles, CameraFollowsTheRigTheChosenCharacterNames) {
    Object* girl = rig("GirlBike", {-10, 0, 0});
    Object* boy = rig("BoyBike", {10, 0, 0});
    struct Case {
        int chosen;
        Object* expected;
    };
    // The third choice matches neither rig and covers the case without a target.
    for (Case c : {Case{1, girl}, Case{2, boy}, Case{3, nullptr}}) {
        SCOPED_TRACE(c.chosen);
        Object* cam = world.create_object("BikeCamera");
        // Far from where either rig would put it, so a camera that moved cannot be mistaken for
        // one that stayed.
        cam->set_position({0, 50, 0});
        auto* follow = cam->add_component<BicycleCamera>();
        follow->girlRig = girl;
        follow->boyRig = boy;
        follow->set_target_source([chosen = c.chosen] { return chosen; });
        frames(1);
        if (c.expected)
            EXPECT_NEAR(glm::distance(cam->position(), c.expected->position() + follow->offset), 0,
                        1e-3f);
        else
            EXPECT_EQ(cam->position(), vec3(0, 50, 0)) << "neither rig: the camera stays";
        world.destroy_immediate(cam);
    }
}

}  // namespace
}  // namespace zd::test
