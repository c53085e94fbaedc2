// Walkers on routes, the track and its train, and the props that move by
// themselves, stepped frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/class_contract.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/register.h"
#include "game/rides/EditorPathScript.h"
#include "game/rides/FloatBalloon.h"
#include "game/rides/FollowVertMid.h"
#include "game/rides/MoveOnPathScript.h"
#include "game/rides/PathFollower.h"
#include "game/rides/Plane_Animation.h"
#include "game/rides/Wheel_Rotation.h"
#include "game/rides/register.h"

namespace zd::test {
namespace {

using namespace zd::game;

// Builds each route, track and prop by hand in a small world, steps it with a fixed frame time and
// compares the outcome with values worked out beforehand. The classes are registered once per
// process, before a fixture adds components. Walkers are handed their route, while trains are
// given no track: the one in the static FollowVertMid::Instance is what they share, so a track has
// to exist before its train. The physics service is added only by the balloon tests.
void register_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_physics(r);
        register_render(r);
        register_game_rides(r);
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

class RidesTest : public testing::Test {
  protected:
    RidesTest() { register_classes(); }
    // The static would otherwise still point at a track of this test's world when the next test
    // begins.
    ~RidesTest() override { FollowVertMid::Instance = nullptr; }
    // At the default 0.02 s, 50 frames are one second.
    void frames(int n, float dt = 0.02f) {
        for (int k = 0; k < n; ++k) world.frame(dt);
    }
    World world;
};

TEST(RidesRegistration, NamesMatchTheScenes) {
    register_classes();
    // The spellings are what is checked, odd ones included: a class or field renamed in the code
    // has to fail here.
    expect_contracts({
        {"EditorPathScript", {"rayColor", "path_objs"}, {}, {}},
        {"MoveOnPathScript",
         {"PathToFollow", "CurrentWayPointID", "speed", "reachDistance", "rotationSpeed", "last_Position",
          "current_Position"},
         {},
         {}},
        {"FollowVertMid", {"wayPoints", "TrainSpeed"}, {}, {}},
        {"PathFollower", {"Speed", "target", "rotation", "wps"}, {}, {}},
        {"Plane_Animation", {"Images", "i"}, {"ChangeImage"}, {}},
        {"Wheel_Rotation", {"rotationleft", "rotationspeed"}, {}, {}},
        {"FloatBalloon", {"rigidbody"}, {}, {}},
    });
    // Made without a world, so these are the plain defaults. The train tests rely on wps starting
    // at 10.
    MoveOnPathScript walker;
    EXPECT_EQ(walker.reachDistance, 1.0f);
    EXPECT_EQ(walker.rotationSpeed, 5.0f);
    PathFollower train;
    EXPECT_EQ(train.wps, 10);
    EXPECT_EQ(train.Speed, 2.0f);
}

// --- path follower ---

class WalkerTest : public RidesTest {
  protected:
    // A route of waypoints along +x, 3 m apart, and a walker at the origin.
    void make(std::vector<vec3> points, float speed) {
        Object* route = world.create_object("Route");
        for (std::size_t k = 0; k < points.size(); ++k)
            world.create_object("W" + std::to_string(k), route)->set_position(points[k]);
        // Added after the waypoints, because the route takes its list from its children, and
        // path_objs is read without a frame in between.
        path = route->add_component<EditorPathScript>();
        body = world.create_object("Walker");
        walker = body->add_component<MoveOnPathScript>();
        walker->PathToFollow = path;
        walker->speed = speed;
    }
    EditorPathScript* path = nullptr;
    Object* body = nullptr;
    MoveOnPathScript* walker = nullptr;
};

TEST_F(WalkerTest, RouteTakesItsChildrenInOrder) {
    make({{3, 0, 0}, {6, 0, 0}, {9, 0, 0}}, 1);
    ASSERT_EQ(path->path_objs.size(), 3u);
    EXPECT_EQ(path->path_objs[2]->name(), "W2");
}

TEST_F(WalkerTest, AdvancesWithinReachAndLoopsToTheFirst) {
    make({{3, 0, 0}, {3, 0, 3}}, 15);  // 0.3 m a frame
    frames(7);
    // The start of the walk, kept although the body has moved on: 7 frames of 0.3 m are 2.1 m.
    EXPECT_EQ(walker->last_Position, vec3(0));
    // 1.2 m short of W0 at the start of this frame: still heading for it.
    EXPECT_NEAR(body->position().x, 2.1f, 1e-4f);
    EXPECT_EQ(walker->CurrentWayPointID, 0);
    // This frame begins 0.9 m from it: on to W1.
    frames(1);
    EXPECT_EQ(walker->CurrentWayPointID, 1);
    for (int k = 0; k < 3; ++k) frames(1);
    EXPECT_LE(body->position().x, 3.0f);  // never past a waypoint
    // After the last waypoint it heads for the first again.
    for (int k = 0; k < 200 && walker->CurrentWayPointID == 1; ++k) frames(1);
    EXPECT_EQ(walker->CurrentWayPointID, 0);
    // The first waypoint lies at z = 0 and the last at z = 3, so heading back must lower z.
    const float z = body->position().z;
    frames(1);
    EXPECT_LT(body->position().z, z);
}

TEST_F(WalkerTest, StopsWhereDisabledAndResumesTowardTheSameWaypoint) {
    make({{0, 0, 10}, {10, 0, 10}}, 1);
    frames(50);  // 1 m walked
    walker->set_enabled(false);
    const vec3 stopped = body->position();
    frames(100);
    EXPECT_EQ(body->position(), stopped);
    // One second at 1 m/s should add exactly 1 m: the 100 frames spent disabled are not made up
    // for.
    walker->set_enabled(true);
    frames(50);
    EXPECT_EQ(walker->CurrentWayPointID, 0);
    EXPECT_NEAR(body->position().z, stopped.z + 1.0f, 1e-3f);
}

TEST_F(WalkerTest, ABrokenRouteStandsStill) {
    make({{5, 0, 0}}, 1);
    // The route has a single waypoint, so 4 is out of range; the walker must stay put rather than
    // read past the list.
    walker->CurrentWayPointID = 4;
    frames(10);
    EXPECT_EQ(body->position(), vec3(0));
}

// --- the track and its train ---

class TrackTest : public RidesTest {
  protected:
    FollowVertMid* make_track(std::vector<vec3> verts) {
        auto model = std::make_shared<ModelAsset>();
        model->vertices = std::move(verts);
        Object* o = world.create_object("Track");
        // The track reads its vertices from the model of the renderer beside it, so the renderer
        // goes on first.
        o->add_component<MeshRenderer>()->model = model;
        return o->add_component<FollowVertMid>();
    }
};

TEST_F(TrackTest, WaypointsAreMidpointsWithTheEndsLeftAtZero) {
    FollowVertMid* track = make_track({{1, 0, 0}, {2, 0, 0}, {4, 0, 2}, {6, 2, 2}, {9, 9, 9}});
    EXPECT_EQ(FollowVertMid::Instance, track);
    frames(1);
    // Waypoint k is the midpoint of vertices k and k + 1, except for the first and last, which
    // stay zero. Waypoint 1 lies between (2, 0, 0) and (4, 0, 2), at (3, 0, 1).
    const std::vector<vec3> want = {vec3(0), {3, 0, 1}, {5, 1, 2}, {7.5f, 5.5f, 5.5f}, vec3(0)};
    EXPECT_EQ(track->wayPoints, want);
}

TEST_F(TrackTest, TheLastTrackCreatedWins) {
    make_track({{0, 0, 0}});
    FollowVertMid* second = make_track({{0, 0, 0}});
    EXPECT_EQ(FollowVertMid::Instance, second);
    // Removing the current track clears the instance; it does not fall back to the first one,
    // which is still there.
    world.destroy(&second->object());
    frames(1);
    EXPECT_EQ(FollowVertMid::Instance, nullptr);  // no dangling track
}

// A 100-waypoint track laid out so that waypoint k sits at (k, 0, 0).
TEST_F(TrackTest, TrainDrivesEverySecondWaypointAndJumpsBackBeforeTheEnd) {
    FollowVertMid* track = make_track({});
    frames(1);
    // Filled in after the first frame, in which the track works out its own waypoints, so these
    // are not overwritten. Waypoint k stands at x = 3k.
    track->wayPoints.resize(100);
    for (int k = 0; k < 100; ++k) track->wayPoints[static_cast<std::size_t>(k)] = {float(k) * 3, 0, 0};
    Object* train = world.create_object("Train");
    auto* follower = train->add_component<PathFollower>();
    std::vector<int> targets;
    for (int lap = 0; lap < 45; ++lap) {
        // Put the train on its target: the next step moves the target on.
        train->set_position(track->wayPoints[static_cast<std::size_t>(follower->wps)]);
        // The train stays exactly on the waypoint it was put on, so only the change of target is
        // seen.
        track->TrainSpeed = 0;
        frames(1);
        targets.push_back(follower->wps);
    }
    // From 10 the targets run 12, 14 and so on to 80, which is 35 of them; the remaining 10 of the
    // 45 laps start over at 2 and end at 20.
    std::vector<int> want;
    for (int k = 12; k <= 80; k += 2) want.push_back(k);
    for (int k = 2; want.size() < targets.size(); k += 2) want.push_back(k);
    EXPECT_EQ(targets, want);
}

TEST_F(TrackTest, AtSpeedZeroTheTrainStandsStillFacingItsTarget) {
    std::vector<vec3> verts;
    // Waypoint 10, the train's first target, falls midway between z = 50 and z = 55, at 52.5.
    for (int k = 0; k < 40; ++k) verts.push_back({0, 0, float(k) * 5});
    FollowVertMid* track = make_track(verts);
    Object* train = world.create_object("Train");
    train->set_position({10, 0, 0});
    train->add_component<PathFollower>();
    frames(1);
    track->TrainSpeed = 0;
    frames(10);
    EXPECT_EQ(train->position(), vec3(10, 0, 0));
    const vec3 to_target = glm::normalize(track->wayPoints[10] - train->position());
    EXPECT_NEAR(glm::dot(train->forward(), to_target), 1.0f, 1e-4f);
    // Moving, it goes along its facing at the track's speed.
    track->TrainSpeed = 5;
    frames(10);
    // 10 frames at speed 5 cover about 1 m; half of that is enough to show the direction.
    EXPECT_GT(glm::dot(train->position() - vec3(10, 0, 0), to_target), 0.5f);
}

// --- props ---

TEST_F(RidesTest, FlipBookShowsElevenPicturesThenStartsOver) {
    // One picture more than the book shows: the twelfth, index 11, must never turn up.
    std::vector<std::shared_ptr<MaterialAsset>> pictures;
    for (int k = 0; k < 12; ++k) pictures.push_back(std::make_shared<MaterialAsset>());
    Object* board = world.create_object("Board");
    auto* rend = board->add_component<MeshRenderer>();
    auto* book = board->add_component<Plane_Animation>();
    book->Images = pictures;
    std::vector<int> shown;
    for (int k = 0; k < 300; ++k) {
        world.frame(0.01f);
        const auto& m = rend->materials.empty() ? nullptr : rend->materials[0];
        // Stays -1 when the board shows none of the pictures, which no expected entry matches.
        int idx = -1;
        for (std::size_t p = 0; p < pictures.size(); ++p)
            if (pictures[p] == m) idx = static_cast<int>(p);
        // A picture stays up for several frames, so only changes are recorded.
        if (shown.empty() || shown.back() != idx) shown.push_back(idx);
    }
    // Two full rounds of 11, so the return to picture 0 is seen at least once.
    ASSERT_GE(shown.size(), 22u);
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], static_cast<int>(k % 11)) << k;
}

TEST_F(RidesTest, WheelTurns250DegreesASecondAtAnyFrameRate) {
    for (int fps : {30, 144, 61}) {
        Object* wheel = world.create_object("Wheel");
        wheel->add_component<Wheel_Rotation>();
        const quat start = wheel->rotation();
        for (int second = 1; second <= 3; ++second) {
            frames(fps, 1.0f / static_cast<float>(fps));
            // Multiplied on the right, the turn is about the wheel's own x axis. After 3 s it is
            // 750 degrees, two full turns and 30 more.
            const quat want = start * glm::angleAxis(glm::radians(250.0f * second), vec3(1, 0, 0));
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped.
            EXPECT_NEAR(std::abs(glm::dot(wheel->rotation(), want)), 1.0f, 1e-4f) << fps << " fps, s" << second;
        }
        world.destroy(wheel);
    }
}

TEST_F(RidesTest, BalloonRisesAlongItsOwnUp) {
    register_physics(Registry::global());
    world.add_service<PhysicsWorld>();
    for (float tilt : {0.0f, 90.0f}) {
        Object* balloon = world.create_object("Balloon");
        balloon->set_euler({0, 0, tilt});
        auto* sphere = balloon->add_component<SphereCollider>();
        sphere->radius = 0.3f;
        auto* body = balloon->add_component<Rigidbody>();
        body->mass = 2;
        // Keeps the balloon's up where the tilt put it, so the push holds one direction for the
        // whole second.
        body->freezeRotation = true;
        balloon->add_component<FloatBalloon>();
        frames(50);  // one second
        // Net force |g| x 1 against gravity: upright it rises at |g| / mass.
        const vec3 v = body->velocity();
        // Upright, the lift carries the weight of 2 kg plus 9.81 N, 29.43 N in all, which leaves
        // about 4.9 m/s after a second. Tilted by 90 degrees, up points to -x and the whole lift
        // goes sideways, about 14.7 m/s.
        if (tilt == 0)
            EXPECT_NEAR(v.y, 9.81f / 2, 0.3f);
        else
            EXPECT_LT(v.x, -9.81f);  // lying on its side: pushed sideways and falling
        // Both balloons start at the same spot, so the first has to be gone before the second is
        // made.
        world.destroy(balloon);
        frames(1);
    }
}

// Balloons that have risen against something come to rest and stay asleep
// there; a knock wakes them and they float on.
TEST_F(RidesTest, BalloonUnderABeamSleepsUntilKnocked) {
    register_physics(Registry::global());
    world.add_service<PhysicsWorld>();
    Object* beam = world.create_object("Beam");
    beam->set_position({0, 3, 0});
    beam->add_component<BoxCollider>()->size = {6, 0.4f, 6};
    Object* balloon = world.create_object("Balloon");
    balloon->set_position({0, 1, 0});
    balloon->add_component<SphereCollider>()->radius = 0.42f;
    auto* body = balloon->add_component<Rigidbody>();
    body->mass = 0.4f;
    body->drag = 3;
    body->angularDrag = 2;
    balloon->add_component<FloatBalloon>();
    frames(300);  // six seconds
    ASSERT_TRUE(body->sleeping());
    const vec3 rest = balloon->position();
    // The beam's underside is at 3 - 0.2 = 2.8, and the balloon's centre hangs its radius below
    // that, at 2.38.
    EXPECT_NEAR(rest.y, 3 - 0.2f - 0.42f, 0.05f);
    frames(100);
    EXPECT_TRUE(body->sleeping()) << "its own lift does not wake it";
    EXPECT_EQ(balloon->position(), rest);
    // A change of velocity, so the knock is 2 m/s downwards whatever the balloon weighs.
    body->add_force({0, -2, 0}, ForceMode::VelocityChange);
    frames(10);
    EXPECT_FALSE(body->sleeping());
    // Two more seconds, time enough to rise back against the beam.
    frames(100);
    EXPECT_NEAR(balloon->position().y, rest.y, 0.05f) << "and it floats back up";
}

}  // namespace
}  // namespace zd::test
