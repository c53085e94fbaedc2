// What the bike meets and what meets it: walls met at a slant are ridden
// along, a head-on stop is left by steering, people on foot step out of its
// way, and the camera behind it never has a wall in between.
#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/follow_camera.h"
#include "engine/controllers/make_way.h"
#include "engine/physics/physics_fixture.h"

namespace zd::test {
namespace {

vec3 flat(vec3 v) {
    return {v.x, 0, v.z};
}

class Obstacles : public PhysicsTest {
  protected:
    Object* rig(vec3 at, float yaw_degrees) {
        Object* r = world.create_object("Bike");
        r->set_position(at);
        r->set_rotation(glm::angleAxis(glm::radians(yaw_degrees), kUp));
        bike = r->add_component<BicycleController>();
        return r;
    }
    BicycleController* bike = nullptr;
};

TEST_F(Obstacles, AWallMetAtASlantIsRiddenAlongAtMoreThanHalfTheSpeed) {
    // The wall runs along x at z = 6; the bike comes at it from the south.
    // Each case on its own patch of ground, far from the others.
    float x0 = 0;
    for (float slant : {15.0f, 35.0f, 60.0f}) {
        SCOPED_TRACE(slant);
        x0 += 100;
        box("Ground", {x0, -0.5f, 0}, {40, 1, 40});
        box("Wall", {x0, 1, 6.2f}, {40, 2, 0.4f});
        // Yaw 90 - slant from +z towards +x: the wall is met at `slant` degrees.
        Object* r =
            rig({x0 - 12, 0, 6 - 0.4f - 3.5f * std::sin(glm::radians(slant)) - 0.5f}, 90 - slant);
        input->set_axis("Vertical", 1);
        float before = 0;
        vec3 last = r->position();
        int contact = -1;
        for (int i = 0; i < 400 && contact < 0; ++i) {
            frames(1);
            if (bike->blocked())
                contact = i;
            else
                before = glm::length(flat(r->position() - last)) / kStep;
            last = r->position();
        }
        ASSERT_GE(contact, 0);
        input->set_axis("Vertical", 1);
        frames(25);  // half a second on
        float along = (r->position().x - last.x) / (25 * kStep);
        EXPECT_GT(along, 0.5f * before) << before;
        EXPECT_LT(r->position().z, 6 - 0.39f) << "never into the wall";
        EXPECT_GT(r->forward().x, 0.95f) << "it swung round to ride along";
        r->set_active(false);
    }
}

TEST_F(Obstacles, HeadOnItTurnsOnTheSpotWhileTheRiderSteersAndRidesOff) {
    ground();
    box("Hedge", {0, 0.8f, 5}, {20, 1.6f, 0.5f});
    Object* r = rig({0, 0, 0}, 0);
    input->set_axis("Vertical", 1);
    seconds(4);
    ASSERT_LT(bike->speed(), 0.3f);
    EXPECT_TRUE(bike->blocked());
    const vec3 stuck = r->position();
    input->set_axis("Horizontal", -1);  // still pedalling, never backing
    seconds(0.6f);
    input->set_axis("Horizontal", 0);
    seconds(1.4f);
    EXPECT_GT(glm::length(flat(r->position() - stuck)), 2.0f);
    EXPECT_LT(r->forward().x, -0.7f) << "it turned left, along the hedge";
    EXPECT_LT(r->position().z, 5 - 0.25f - 0.39f);
}

TEST_F(Obstacles, NoTurningOnTheSpotAwayFromWalls) {
    ground();
    Object* r = rig({0, 0, 0}, 0);
    input->set_axis("Horizontal", 1);
    input->set_axis("Vertical", 0);
    seconds(1);
    EXPECT_NEAR(angle_degrees(r->rotation(), quat(1, 0, 0, 0)), 0, 1e-3f);
}

TEST_F(Obstacles, PeopleOnFootStepOutOfTheBikesLane) {
    struct Case {
        const char* what;
        float lateral;    // from the bike's line, + to its right
        bool wall_right;  // a wall just to the walker's right
        bool wall_left;
        int goes;  // +1 to the bike's right, -1 to its left, 0 stays
    };
    float x0 = 0;
    for (const Case& c :
         {Case{"straight ahead", 0.1f, false, false, 1},
          Case{"a little left", -0.5f, false, false, -1}, Case{"well clear", 2.5f, false, false, 0},
          Case{"wall on the nearer side", 0.3f, true, false, -1}}) {
        SCOPED_TRACE(c.what);
        x0 += 100;
        box("Ground", {x0, -0.5f, 10}, {40, 1, 40});
        Object* walker = world.create_object("Walker");
        walker->set_position({x0 + c.lateral, 0, 10});
        auto* way = walker->add_component<MakeWay>();
        if (c.wall_right) box("Wall", {x0 + c.lateral + 0.6f, 1, 10}, {0.3f, 2, 6});
        if (c.wall_left) box("Wall", {x0 + c.lateral - 0.6f, 1, 10}, {0.3f, 2, 6});
        Object* r = rig({x0, 0, 0}, 0);
        input->set_axis("Vertical", 1);
        float closest = 1e9f;
        for (int i = 0; i < 250; ++i) {
            frames(1);
            vec3 rel = flat(walker->position() - r->position());
            if (std::abs(rel.z) < 0.8f) closest = std::min(closest, std::abs(rel.x));
        }
        ASSERT_GT(r->position().z, 12) << "the bike went by";
        const float moved = std::abs(walker->position().x - x0 - c.lateral);
        if (c.goes != 0) {
            EXPECT_GT(moved, 0.3f);
            EXPECT_GE(closest, way->clearance - 0.05f) << "out of the lane as it passed";
            EXPECT_EQ(walker->position().x > x0, c.goes > 0) << "to the side it should";
        } else {
            EXPECT_NEAR(moved, 0, 1e-4f);
        }
        r->set_active(false);
    }
}

TEST_F(Obstacles, FollowCameraPullsInFrontOfAWallAndEasesBackOut) {
    ground();
    Object* target = world.create_object("Rider");
    Object* cam = world.create_object("Camera");
    auto* follow = cam->add_component<FollowCamera>();
    follow->target = target;
    follow->offset = {0, 2, -6};
    follow->smoothing = 4;
    frames(1);
    ASSERT_FALSE(follow->pulled_in());
    // A wall comes up behind the rider: the camera is at once in front of it.
    Object* wall = box("Wall", {0, 2, -3}, {10, 4, 0.4f});
    frames(1);
    EXPECT_TRUE(follow->pulled_in());
    EXPECT_GT(cam->position().z, -3 + 0.2f);
    EXPECT_FALSE(physics->raycast(target->position() + follow->lookOffset, cam->position()));
    EXPECT_TRUE(physics->capsule_penetrations(0.05f, 0.1f, cam->position()).empty());
    vec3 to_target = glm::normalize(target->position() + follow->lookOffset - cam->position());
    EXPECT_NEAR(glm::dot(cam->forward(), to_target), 1, 1e-3f);
    // Gone again: back out, eased.
    world.destroy_immediate(wall);
    frames(1);
    EXPECT_FALSE(follow->pulled_in());
    EXPECT_GT(cam->position().z, -5.5f) << "not jumped back";
    seconds(3);
    EXPECT_NEAR(glm::distance(cam->position(), vec3(0, 2, -6)), 0, 0.02f);
}

TEST_F(Obstacles, FollowCameraStartedInsideAWallStepsOutOfIt) {
    ground();
    box("Wall", {0, 2, -6}, {10, 4, 1});
    Object* target = world.create_object("Rider");
    Object* cam = world.create_object("Camera");
    auto* follow = cam->add_component<FollowCamera>();
    follow->target = target;
    follow->offset = {0, 2, -6};
    frames(1);
    EXPECT_TRUE(physics->capsule_penetrations(0.05f, 0.1f, cam->position()).empty());
    EXPECT_GT(cam->position().z, -5.5f + follow->collisionRadius - 0.01f);
}

}  // namespace
}  // namespace zd::test
