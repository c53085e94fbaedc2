// The bike on the real streets of the ride to the zoo: ridden straight at a
// slant into the street's hedge, the avenue's kerb and a parked car, it keeps
// rolling along each at more than half its speed and never gets into the
// hedge or the garden behind it; stopped head-on, it gets going again by
// steering alone. A camera backed up to the shops pulls in before the hedge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/gameplay_session.h"
#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/follow_camera.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"

namespace zd::test {
namespace {

constexpr float kDt = kGameplayFrame;

class BikeOnTheStreets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = open_gameplay("bike", 2).release();
        ASSERT_TRUE(session_);
        // The opening hands the bike over after 7 s.
        for (int i = 0; i < 60 * 12; ++i) {
            play_frame(*session_);
            if (Object* b = session_->world().find("/Chapter2/Ride/Girl_Bike");
                b && b->active_in_hierarchy())
                break;
        }
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(session_);
        rig = world().find("/Chapter2/Ride/Girl_Bike");
        ASSERT_TRUE(rig && rig->active_in_hierarchy()) << "the ride has begun";
        bike = rig->get_component<BicycleController>();
        input = world().service<Input>();
        ASSERT_TRUE(bike && input);
    }

    World& world() { return session_->world(); }
    void frame() { play_frame(*session_); }
    void axes(float pedal, float steer) {
        input->set_axis("Vertical", pedal);
        input->set_axis("Horizontal", steer);
    }
    // Stands the bike still at a spot, facing dir.
    void place(vec3 at, vec3 dir) {
        for (int i = 0; i < 600; ++i) {
            rig->set_position(at);
            rig->set_rotation(look_rotation(glm::normalize(dir), kUp));
            if (std::abs(bike->speed()) < 0.02f && i > 2) break;
            axes(bike->speed() > 0 ? -1.0f : bike->speed() < 0 ? 1.0f : 0.0f, 0);
            frame();
        }
        axes(0, 0);
        rig->set_position(at);
        rig->set_rotation(look_rotation(glm::normalize(dir), kUp));
        frame();
    }

    static app::Session* session_;
    Object* rig = nullptr;
    BicycleController* bike = nullptr;
    Input* input = nullptr;
};

app::Session* BikeOnTheStreets::session_ = nullptr;

vec3 flat(vec3 v) {
    return {v.x, 0, v.z};
}

struct Slant {
    const char* what;
    vec3 start;
    vec3 heading;  // ridden straight, no steering
    vec3 along;    // the obstacle's face, the way the bike should slide
    vec3 out;      // the face's normal, towards the street
    float face;    // where the face is, along out (the rider's centre stays a radius off)
};

TEST_F(BikeOnTheStreets, RiddenIntoHedgeKerbAndCarAtASlantItRollsOnAlongThem) {
    const float s35 = std::sin(glm::radians(35.0f)), c35 = std::cos(glm::radians(35.0f));
    for (const Slant& c : {
             // The street outside home, its far hedge (z = -25.6, 0.5 thick).
             Slant{"street hedge", {-1, 0, -21.2}, {-c35, 0, -s35}, {-1, 0, 0}, {0, 0, 1}, -25.35f},
             // The avenue to the gate, its west kerb (x = -5.7).
             Slant{"avenue kerb", {0.5, 0, -68}, {-s35, 0, -c35}, {0, 0, -1}, {1, 0, 0}, -5.45f},
             // The car parked on the park lane, its east side (x = -1.45).
             Slant{"parked car", {2.3, 0, -60.8}, {-s35, 0, -c35}, {0, 0, -1}, {1, 0, 0}, -1.45f},
         }) {
        SCOPED_TRACE(c.what);
        place(c.start, c.heading);
        axes(1, 0);
        float before = 0, along_sum = 0;
        int contact = -1, along_frames = 0;
        float deepest = 1e9f;
        vec3 last = rig->position();
        for (int i = 0; i < 240 && along_frames < 30; ++i) {
            frame();
            vec3 now = rig->position();
            vec3 step = flat(now - last) / kDt;
            last = now;
            deepest = std::min(deepest, glm::dot(now, c.out) * 1.0f);
            if (contact < 0 && bike->blocked()) contact = i;
            if (contact < 0)
                before = glm::length(step);
            else if (i > contact)
                along_sum += glm::dot(step, c.along), ++along_frames;
        }
        ASSERT_GE(contact, 0) << "it reached the obstacle";
        ASSERT_GT(along_frames, 0);
        const float along = along_sum / float(along_frames);
        std::printf("[ figures  ] %s: %.2f m/s before, %.2f m/s along it over %d frames after\n",
                    c.what, before, along, along_frames);
        EXPECT_GT(before, 4) << "a good run-up";
        EXPECT_GT(along, 0.5f * before);
        EXPECT_GT(deepest, glm::dot(vec3(c.out * c.face), c.out) + 0.35f)
            << "the rider's capsule never went into it";
        EXPECT_NEAR(rig->position().y, 0, 0.1f) << "on the road, not on top";
    }
    axes(0, 0);
}

TEST_F(BikeOnTheStreets, StoppedHeadOnAtTheHedgeSteeringAloneGetsItGoing) {
    place({-10, 0, -22}, {0, 0, -1});
    axes(1, 0);
    for (int i = 0; i < 150; ++i) frame();
    EXPECT_LT(std::abs(bike->speed()), 0.3f) << "pinned against the hedge";
    EXPECT_GT(rig->position().z, -25.4f);
    const vec3 pinned = rig->position();
    axes(1, 1);  // pedalling and steering right, never reversing
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_GT(glm::length(flat(rig->position() - pinned)), 2.0f) << "rolling again";
    EXPECT_GT(rig->position().z, -25.4f) << "still on the street";
    axes(0, 0);
}

TEST_F(BikeOnTheStreets, TheRideCameraPullsInBeforeAHedgeOrShopComesBetween) {
    Object* cam = world().find("/Chapter2/Ride/Ride_Cams/GirlCam");
    for (int i = 0; i < 120 && cam && !cam->active_in_hierarchy(); ++i) frame();
    ASSERT_TRUE(cam && cam->active_in_hierarchy());
    auto* follow = cam->get_component<FollowCamera>();
    ASSERT_TRUE(follow);
    auto* pw = world().service<PhysicsWorld>();
    // On the zoo road's east pavement facing the road, the shops behind:
    // the resting place behind the rider is inside a shop, the hedge between.
    for (float z : {-31.0f, -41.0f, -51.0f}) {
        SCOPED_TRACE(z);
        place({49.3f, 0, z}, {-1, 0, 0});
        for (int i = 0; i < 120; ++i) frame();
        const vec3 look = rig->position() + follow->lookOffset;
        const vec3 at = cam->position();
        EXPECT_TRUE(follow->pulled_in());
        QueryFilter f;
        f.triggers = false;
        f.dynamic_bodies = false;
        f.ignore = rig;
        EXPECT_FALSE(pw->raycast(look, at, f)) << "nothing between the rider and the camera";
        EXPECT_TRUE(pw->capsule_penetrations(0.05f, 0.1f, at, f).empty()) << "not inside anything";
    }
}

}  // namespace
}  // namespace zd::test
