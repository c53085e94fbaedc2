// The world's own sounds: animals calling at their own random moments when
// someone is near, steps by the ground underfoot, and a door heard as it moves.
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/register.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/world/Animal_Calls.h"
#include "game/world/Footsteps.h"
#include "game/world/h004_openAnim_S.h"

namespace zd::test {
namespace {

// The samples hold a constant 0.5 and never matter. 100 of them at 1000 Hz last 0.1 s, one frame
// of these tests, and the name is what identifies the clip in the trace.
std::shared_ptr<AudioClip> clip(const char* name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sample_rate = 1000;
    c->samples().assign(100, 0.5f);
    return c;
}

// Frames (of 0.1 s) at which the object's source started, over `seconds`.
std::vector<int> plays(World& world, const std::string& path, double seconds) {
    // Indices count from this call, not from the world's start, and the world runs on between
    // calls. A sound in the first frame gives 0, one after 4 s about 40.
    std::vector<int> at;
    // Drops sounds traced before the window opens, which would otherwise be counted in frame 0.
    world.trace().clear_captured();
    for (int f = 0; f < int(seconds * 10); ++f) {
        world.frame(0.1f);
        for (auto& e : world.trace().of_kind("sound"))
            if (e["path"] == path) at.push_back(f);
        // Emptied every frame, or an earlier sound would be found again and listed under each
        // later frame too.
        world.trace().clear_captured();
    }
    return at;
}

// Capture is switched on before anything is created, and the listener sits at the origin, so an
// animal's distance from the origin is its distance from the ear.
class Sounding : public ::testing::Test {
  protected:
    void SetUp() override {
        register_audio(Registry::global());
        world.trace().set_capture(true);
        mixer = &world.add_service<AudioMixer>();
        mixer->set_listener(vec3(0), vec3(1, 0, 0));
    }
    game::Animal_Calls* animal(const char* name, vec3 at) {
        Object* o = world.create_object(name);
        o->set_position(at);
        auto* s = o->add_component<AudioSource>();
        // With this off, a sound in the trace is a call and not the source starting by itself.
        s->play_on_awake = false;
        s->spatial = true;
        auto* calls = o->add_component<game::Animal_Calls>();
        calls->calls = {clip("sounds/a"), clip("sounds/b")};
        calls->minWait = 4;
        calls->maxWait = 8;
        calls->hearing = 30;
        return calls;
    }
    World world;
    AudioMixer* mixer = nullptr;
};

TEST_F(Sounding, AnAnimalCallsNowAndThenWithinItsWaitsOnlyWhenSomeoneIsNear) {
    animal("Near", {5, 0, 0});
    animal("Far", {50, 0, 0});
    std::vector<int> near = plays(world, "/Near", 60);
    // The first call by frame 33 and gaps of at most 81 frames fit at least seven calls into 600
    // frames, so six leaves one to spare.
    ASSERT_GE(near.size(), 6u);
    EXPECT_LE(near[0], 33) << "the first call comes early";
    for (std::size_t i = 1; i < near.size(); ++i) {
        EXPECT_GE(near[i] - near[i - 1], 39) << i;  // 4 s, a frame's rounding aside
        EXPECT_LE(near[i] - near[i - 1], 81) << i;
    }
    EXPECT_TRUE(plays(world, "/Far", 60).empty());
    // Someone comes near: it is heard from then on.
    mixer->set_listener({45, 0, 0}, vec3(1, 0, 0));
    // The listener is now 5 m from the far animal, inside its 30 m, and 20 s is more than twice
    // the longest wait.
    EXPECT_FALSE(plays(world, "/Far", 20).empty());
}

TEST_F(Sounding, EachAnimalHasItsOwnMomentsTheSameEveryRunAndTheGamesRandomnessIsLeftAlone) {
    animal("Gorilla_1", {3, 0, 0});
    animal("Gorilla_2", {3, 0, 0});
    // A fresh world's first draw is the reference: worlds start from the same random state, so
    // this world must still give that value after 80 s of calls.
    std::uint64_t before = World().random().next_u64();
    std::vector<int> one = plays(world, "/Gorilla_1", 40), two = plays(world, "/Gorilla_2", 40);
    EXPECT_NE(one, two);
    EXPECT_EQ(world.random().next_u64(), before) << "the calls drew from the game's randomness";

    // Gorilla_1 is alone here. Matching the first run frame for frame shows that its moments
    // depend neither on the run nor on its neighbour.
    World again;
    again.trace().set_capture(true);
    again.add_service<AudioMixer>().set_listener(vec3(0), vec3(1, 0, 0));
    Object* o = again.create_object("Gorilla_1");
    o->set_position({3, 0, 0});
    o->add_component<AudioSource>()->play_on_awake = false;
    auto* calls = o->add_component<game::Animal_Calls>();
    calls->calls = {clip("sounds/a"), clip("sounds/b")};
    calls->minWait = 4;
    calls->maxWait = 8;
    calls->hearing = 30;
    EXPECT_EQ(plays(again, "/Gorilla_1", 40), one);
}

TEST_F(Sounding, StepsSoundEveryStrideOnTheGroundUnderfoot) {
    auto& physics = world.add_service<PhysicsWorld>();
    (void)physics;
    // The expected clip follows the ground's name. Two names end in Floor, yet the garden path
    // must sound as paving and only the kitchen as wood.
    struct Ground {
        const char* name;
        float x;
        const char* heard;
    } grounds[] = {{"Kitchen_Floor", 0, "sounds/wood"},
                   {"Garden_Path_Floor", 20, "sounds/paving"},
                   {"Ground", 40, "sounds/grass"},
                   {"Street", 60, "sounds/paving"}};
    for (const Ground& g : grounds) {
        Object* o = world.create_object(g.name);
        // Half the 0.1 m thickness down puts the top at y = 0, where the kid walks. The 10 m slabs
        // stand 20 m apart, so only one is ever underfoot.
        o->set_position({g.x, -0.05f, 0});
        o->add_component<BoxCollider>()->size = vec3(10, 0.1f, 10);
    }
    Object* kid = world.create_object("Kid");
    kid->add_component<AudioSource>()->play_on_awake = false;
    auto* feet = kid->add_component<game::Footsteps>();
    feet->wood = clip("sounds/wood");
    feet->grass = clip("sounds/grass");
    feet->paving = clip("sounds/paving");
    feet->stride = 0.7f;
    for (const Ground& g : grounds) {
        SCOPED_TRACE(g.name);
        kid->set_position({g.x, 0, -3});
        world.frame(0.1f);  // put there: no step
        world.trace().clear_captured();
        int before = feet->steps();
        for (int f = 0; f < 10; ++f) {  // 3.6 m at a walk
            kid->set_position(kid->position() + vec3(0, 0, 0.36f));
            world.frame(0.1f);
        }
        // 3.6 m over a 0.7 m stride is 5.14, so five steps. Even if the 0.1 m left over carried on
        // to the next grounds, the total would stay below the 4.2 m of a sixth.
        EXPECT_EQ(feet->steps() - before, 5);
        auto heard = world.trace().of_kind("sound");
        // Without this check the loop below would pass on an empty trace.
        ASSERT_FALSE(heard.empty());
        for (auto& e : heard) EXPECT_EQ(e["clip"], g.heard);
    }
    // Standing still is silent.
    int before = feet->steps();
    for (int f = 0; f < 20; ++f) world.frame(0.1f);
    EXPECT_EQ(feet->steps(), before);
}

TEST_F(Sounding, ADoorOrDrawerIsHeardEachTimeItIsToggled) {
    Object* door = world.create_object("Door");
    auto* hinge = door->add_component<AudioSource>();
    hinge->play_on_awake = false;
    hinge->clip = clip("sounds/door");
    auto* anim = door->add_component<game::h004_openAnim_S>();
    // Lets the components start first, so that the trace cleared next holds nothing but the
    // toggles.
    world.frame(0.1f);
    world.trace().clear_captured();
    anim->sandAnimOpen();
    anim->sandAnimOpen();
    // No frame runs between the two calls, so each toggle must start its sound at once. An even
    // number of toggles leaves the door closed again.
    EXPECT_EQ(world.trace().of_kind("sound").size(), 2u);
    EXPECT_FALSE(anim->open);
}

}  // namespace
}  // namespace zd::test
