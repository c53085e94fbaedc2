// The launch of a thrown fruit: up and along the player's facing, once.
#include "game/rides/Force.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/rides/register.h"
#include "game/tasks/tasks_fixture.h"

namespace zd::test {
namespace {

class ForceTest : public TasksTest {
  protected:
    ForceTest() {
        static bool done = [] {
            game::register_game_rides(Registry::global());
            Registry::global().resolve_targets();
            return true;
        }();
        (void)done;
    }
};

TEST_F(ForceTest, LaunchesUpAndAlongThePlayersFacingWhateverTheMass) {
    player->set_euler({0, 90, 0});  // facing +x
    for (float mass : {0.2f, 5.0f}) {
        SCOPED_TRACE(mass);
        Object* fruit = world.create_object("Fruit");
        fruit->set_position({0, 5, 0});
        fruit->add_component<SphereCollider>()->radius = 0.1f;
        auto* body = fruit->add_component<Rigidbody>();
        body->mass = mass;
        body->useGravity = false;
        fruit->add_component<game::Force>();
        frames(1);
        // 250 and 500 m/s^2 over one 0.02 s step.
        const vec3 v = body->velocity();
        EXPECT_NEAR(v.y, 5.0f, 0.05f);
        EXPECT_NEAR(v.x, 10.0f, 0.1f);
        EXPECT_NEAR(v.z, 0.0f, 0.05f);
        // Once: later steps add nothing.
        frames(5);
        EXPECT_NEAR(body->velocity().x, 10.0f, 0.1f);
        fruit->destroy();
        frames(1);
    }
}

}  // namespace
}  // namespace zd::test
