// Crowd areas and their regeneration key, the follow camera and the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/class_contract.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/crowd_generator.h"
#include "engine/nav/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/trace/log.h"
#include "game/world/Camera_Follow.h"
#include "game/world/CustomPopulateScript.h"
#include "game/world/Pointer.h"
#include "game/world/Population_Manager.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

using namespace zd::game;

// Fills the process-wide registry once, however many tests call it, because the static initialiser
// runs only on the first call. Targets are resolved after all three registrations, since a field
// of one class can name a class from another group, as populationGen names CrowdGenerator.
void register_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_physics(r);
        register_nav(r);
        register_game_world(r);
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

// Collects Info messages and silences the log echo for as long as it is in scope. The sink
// captures this object's address, so the destructor has to remove it before the lines are gone.
struct InfoLines {
    std::vector<std::string> lines;
    int id;
    InfoLines() {
        id = add_log_sink([this](LogLevel l, std::string_view t) {
            if (l == LogLevel::Info) lines.emplace_back(t);
        });
        set_log_echo(false);
    }
    ~InfoLines() {
        remove_log_sink(id);
        set_log_echo(true);
    }
};

class WorldTest : public testing::Test {
  protected:
    WorldTest() { register_classes(); }
    void frames(int n) {
        // Each frame is 0.02 s, so frames(3) advances 0.06 s.
        for (int k = 0; k < n; ++k) world.frame(0.02f);
    }
    World world;
};

TEST(WorldRegistration, NamesMatchTheScenes) {
    register_classes();
    expect_contracts({
        {"Population_Manager", {}, {}, {}},
        {"CustomPopulateScript", {"populationGen"}, {}, {}},
        {"Camera_Follow", {"player"}, {}, {}},
        {"Pointer", {"target", "trail", "lookAhead", "turnSpeed", "pitch"}, {}, {}},
    });
    EXPECT_EQ(Registry::global().find("CustomPopulateScript")->field("populationGen")->target, "CrowdGenerator");
}

// A crowd area volume and two bodies that walk in and out of it: only the
// one tagged "Collider" counts.
TEST_F(WorldTest, CrowdAreaSwitchesOffWhenItsMarkerLeaves) {
    world.add_service<PhysicsWorld>();
    Object* crowd = world.create_object("Crowd");
    auto* box = crowd->add_component<BoxCollider>();
    // With the crowd at the origin the volume reaches 5 m along x and z, so bodies parked at x =
    // 40 start well outside.
    box->size = {10, 4, 10};
    box->isTrigger = true;
    crowd->add_component<Population_Manager>();
    world.create_object("Person", crowd);
    auto body = [&](const char* name, const char* tag) {
        Object* o = world.create_object(name);
        o->set_tag(tag);
        o->set_position({40, 0, 0});
        o->add_component<SphereCollider>()->radius = 0.5f;
        auto* rb = o->add_component<Rigidbody>();
        // Kinematic and without gravity, a body stays where set_position puts it, and the test
        // alone decides when it enters or leaves.
        rb->isKinematic = true;
        rb->useGravity = false;
        return o;
    };
    Object* stranger = body("Stranger", "Player");
    Object* marker = body("Marker", "Collider");
    // Someone else passing through changes nothing.
    stranger->set_position({0, 0, 0});
    // A few frames with the body inside let physics notice the overlap before the body is moved
    // out again.
    frames(3);
    stranger->set_position({40, 0, 0});
    frames(3);
    EXPECT_TRUE(crowd->active_self());
    // The marker in and out: the crowd goes off and stays off.
    marker->set_position({0, 0, 0});
    frames(3);
    // Entering alone must not switch the crowd off; only the exit below does.
    EXPECT_TRUE(crowd->active_self());
    marker->set_position({40, 0, 0});
    frames(3);
    EXPECT_FALSE(crowd->active_self());
    marker->set_position({0, 0, 0});
    frames(3);
    // Coming back does not reactivate the crowd.
    EXPECT_FALSE(crowd->active_self());
}

TEST_F(WorldTest, SpaceRegeneratesOncePerRelease) {
    InfoLines log;
    auto& input = world.add_service<Input>();
    Object* crowd = world.create_object("Crowd");
    auto* gen = crowd->add_component<CrowdGenerator>();
    // Without this the generator could populate by itself at start, and the counts below would no
    // longer come from the key alone.
    gen->populateOnStart = false;
    crowd->add_component<CustomPopulateScript>()->populationGen = gen;
    // Its populationGen is left empty, so it supplies the one expected message, while the
    // filled-in script on the crowd must log nothing.
    Object* loose = world.create_object("Loose");
    loose->add_component<CustomPopulateScript>();
    frames(1);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"Your need to fill in Population Gen slot in CustomPopulateScript!"});
    set_log_echo(false);  // the generator has no walkers to make and says so
    input.key_down("Space");
    frames(10);
    // Ten frames with the key held generate nothing, as the trigger is the release, not the press.
    EXPECT_EQ(gen->generations(), 0);
    input.key_up("Space");
    frames(1);
    EXPECT_EQ(gen->generations(), 1);
    frames(10);
    // The count stays at 1 over ten idle frames, so a release acts in one frame only. The second
    // press and release then shows that the script is ready again.
    EXPECT_EQ(gen->generations(), 1);
    input.key_down("Space");
    frames(1);
    input.key_up("Space");
    frames(1);
    EXPECT_EQ(gen->generations(), 2);
}

TEST_F(WorldTest, FollowCameraTranslatesWithItsTargetAndNeverTurns) {
    Object* kid = world.create_object("Kid");
    kid->set_position({1, 0, 1});
    Object* cam = world.create_object("Cam");
    cam->set_position({1, 5, -4});
    cam->set_euler({30, 0, 0});
    const quat facing = cam->rotation();
    // The offset to keep is (1, 5, -4) - (1, 0, 1) = (0, 5, -5). The frame that follows runs
    // before the kid moves, so the camera starts from this arrangement.
    cam->add_component<Camera_Follow>()->player = kid;
    // A mover that runs in the frame updates, before the camera follows.
    frames(1);
    kid->set_position(kid->position() + vec3(1, 0, 2));
    frames(1);
    // The kid is now at (2, 0, 3), and adding the offset gives (2, 5, -2).
    EXPECT_EQ(cam->position(), vec3(2, 5, -2));
    kid->set_euler({0, 90, 0});
    frames(1);
    // The kid's quarter turn changes nothing, because the offset is kept along the world axes and
    // not the target's own.
    EXPECT_EQ(cam->position(), vec3(2, 5, -2));
    EXPECT_EQ(cam->rotation(), facing);
    // Moved from elsewhere, it is back at its offset after the next frame.
    cam->set_position({50, 50, 50});
    frames(1);
    EXPECT_EQ(cam->position(), vec3(2, 5, -2));
}

TEST_F(WorldTest, PointerAimsAtItsTargetWithUpKept) {
    Object* arrow = world.create_object("Arrow");
    arrow->set_position({0, 2, 0});
    Object* goal = world.create_object("Goal");
    // Arrow and goal share the height 2, so the expected direction is level: (10, 0, 10)
    // normalised, the same as (1, 0, 1) normalised.
    goal->set_position({10, 2, 10});
    arrow->add_component<game::Pointer>()->target = goal;
    frames(1);
    EXPECT_NEAR(glm::dot(arrow->forward(), glm::normalize(vec3(1, 0, 1))), 1.0f, 1e-5f);
    goal->set_position({0, 2, -7});
    frames(1);
    EXPECT_NEAR(glm::dot(arrow->forward(), vec3(0, 0, -1)), 1.0f, 1e-5f);
    // With a level aim, an up vector close to +y shows that the arrow has not rolled or flipped
    // while turning to the new goal.
    EXPECT_NEAR(arrow->up().y, 1.0f, 1e-5f);
}

// An L of trail pieces: north 12 m, then east. The arrow aims along the
// trail a few metres on from its nearest piece, so it turns into the corner
// before reaching it, not across the corner at the destination.
TEST_F(WorldTest, PointerFollowsTheTrailIntoItsTurnsAndTurnsAtItsRate) {
    Object* trail = world.create_object("Trail");
    for (int i = 0; i <= 6; ++i) world.create_object("P", trail)->set_position({0, 0, 2.0f * float(i)});
    for (int i = 1; i <= 6; ++i) world.create_object("P", trail)->set_position({2.0f * float(i), 0, 12});
    Object* goal = world.create_object("Goal");
    goal->set_position({12, 0, 12});
    Object* arrow = world.create_object("Arrow");
    auto* p = arrow->add_component<game::Pointer>();
    p->target = goal;
    p->trail = trail;
    p->lookAhead = 4;
    struct Case {
        vec3 at;
        vec3 aim;  // where it should aim from there
    };
    for (const Case& c : {Case{{0.3f, 2, 0.5f}, {0, 0, 4}}, Case{{0, 2, 9.8f}, {2, 0, 12}},
                          Case{{7.9f, 2, 12}, {12, 0, 12}}, Case{{12, 2, 12.2f}, {12, 0, 12}}}) {
        SCOPED_TRACE(c.at.z);
        arrow->set_position(c.at);
        vec3 aim;
        ASSERT_TRUE(p->aim(aim));
        EXPECT_NEAR(glm::distance(aim, c.aim), 0, 1e-3f);
    }
    // Turning: limited to its rate, level, and on target in the end.
    arrow->set_position({0, 2, 0});
    p->turnSpeed = 90;
    frames(1);
    EXPECT_NEAR(glm::dot(arrow->forward(), vec3(0, 0, 1)), 1, 1e-4f) << "the first aim is taken at once";
    arrow->set_position({0, 2, 9.8f});  // aims at (2, 0, 12): 42 degrees to the right
    frames(10);                         // 0.2 s at 90 degrees a second
    const float turned = glm::degrees(std::acos(glm::clamp(arrow->forward().z, -1.0f, 1.0f)));
    EXPECT_NEAR(turned, 18, 0.5f);
    frames(50);
    EXPECT_NEAR(glm::dot(arrow->forward(), glm::normalize(vec3(2, 0, 2.2f))), 1, 1e-4f);
    EXPECT_NEAR(arrow->up().y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace zd::test
