// The train ride: the talk that runs once, boarding, the one more-time panel,
// the way back; the speed control's per-frame steps and the scroll bars; the
// animated trains halting at the track ends and turning back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/class_contract.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "game/rides/FollowVertMid.h"
#include "game/rides/TrainCollider.h"
#include "game/rides/TrainManager.h"
#include "game/rides/Train_Ride.h"
#include "game/rides/register.h"
#include "game/tasks/tasks_fixture.h"

namespace zd::test {
namespace {

// Plays the train ride in an in-memory world by stepping short fixed frames and checking the
// objects' state between them. Each fixture registers the ride classes first, then builds its
// objects, wires the component's fields and runs a frame or two before the test begins. The ride
// is a chain of timed steps, started by walking in or by a direct call. The speed control and the
// track-end trigger are tested apart from it, with objects of their own.
void register_rides() {
    // The registry is global and outlives each test's world, so the static runs the lambda once
    // however many fixtures call this.
    static bool done = [] {
        game::register_game_rides(Registry::global());
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

TEST(TrainRegistration, NamesMatchTheScenes) {
    register_task_classes();
    register_rides();
    // The strings are registered names, so case and underscores count. When a registered name
    // changes, this list has to follow.
    expect_contracts({
        {"Train_Ride",
         {"InteractButton", "Gameplay", "TrainRide", "Task9", "Exit_Button", "Task10", "Actors", "fading",
          "dummyBoy", "dummygirl", "Boy", "Girl", "RideSubtitle1", "RideSubtitle2", "Controls", "Boy2", "Girl2",
          "Follow_friends", "trainActors", "MoreTime", "endbtn", "ContinueBtn", "anim"},
         {"Interact_Functions", "More_Time", "Earn_Time", "End_Ride_Function"},
         {"Ask_For_Ride", "Start_Ride", "Exit_Ride"}},
        {"TrainManager",
         {"TrainSound", "speed", "speedupcheck", "speeddowncheck", "stopcheck"},
         {"SpeedUp", "SpeedDown", "Stop", "onPointerUp", "SetSpeed", "SpeedChangeScrollBar", "CamChangeScrollBar"},
         {}},
        {"TrainCollider", {"Train", "anim", "count"}, {"Forward", "Reverse"}, {}},
    });
}

// The station sits at {0, 1, 0} and the player walks between it and kAway. The object members are
// raw pointers, and the ride destroys some of these objects, so a test that checks for removal
// takes an ObjectRef beforehand.
class TrainRide : public TasksTest {
  protected:
    TrainRide() {
        register_rides();
        // Instance is a static pointer shared by the tests, so it is set to the screens of this
        // test's own world.
        game::Ui_Manager::Instance = ui;
        store->set_int(keys::kPlayer, 1);
        ride = make_station<game::Train_Ride>("Train_Task", {0, 1, 0});
        // The flag is the object's state before the ride. What a step should hide starts shown and
        // what it should show starts hidden, so that the change can be seen.
        prompt = thing("Prompt", false);
        gameplay = thing("Gameplay", true);
        riding = thing("TrainRide", false);
        task9 = thing("Task9", true);
        task10 = thing("Task10", false);
        exit = thing("Exit", false);
        actors = thing("Actors", true);
        sub1 = thing("Sub1", false);
        sub2 = thing("Sub2", false);
        controls = thing("Controls", true);
        friends = thing("Follow_friends", false);
        in_train = thing("TrainActors", false);
        more = thing("MoreTime", false);
        end = thing("End", false);
        go_on = thing("Continue", false);
        driver = thing("Driver", true);
        // The driver stands along +z, which is the direction the girl is expected to face once the
        // player has entered.
        driver->set_position({0, 0, 6});
        girl = thing("Girl", true);
        ride->InteractButton = prompt, ride->Gameplay = gameplay, ride->TrainRide = riding;
        ride->Task9 = task9, ride->Task10 = task10, ride->Exit_Button = exit, ride->Actors = actors;
        ride->RideSubtitle1 = sub1, ride->RideSubtitle2 = sub2, ride->Controls = controls;
        ride->Follow_friends = friends, ride->trainActors = in_train, ride->MoreTime = more;
        ride->endbtn = end, ride->ContinueBtn = go_on, ride->dummygirl = driver, ride->Girl = girl;
        frames(1);
    }
    bool on(Object* o) const { return o->active_self(); }
    // Leaves the player outside again, so a second call is a new entry. The checks after it also
    // show that walking out does not cancel the talk.
    void enter() {
        walk_to(player, {0, 1, 0}, 1);
        walk_to(player, kAway, 1);
    }
    game::Train_Ride* ride;
    Object *prompt, *gameplay, *riding, *task9, *task10, *exit, *actors, *sub1, *sub2, *controls, *friends,
        *in_train, *more, *end, *go_on, *driver, *girl;
};

TEST_F(TrainRide, TheTalkRunsOnceAndShowsThePromptElevenSecondsIn) {
    enter();
    EXPECT_FALSE(on(controls) || on(task9));
    EXPECT_FALSE(ride->object().child(0)->active_self());
    // A dot product above 0.99 allows about 8 degrees between her facing and +z.
    EXPECT_GT(glm::dot(girl->forward(), vec3(0, 0, 1)), 0.99f);
    seconds(3.0f);
    EXPECT_TRUE(on(sub1));
    seconds(5.0f);
    EXPECT_FALSE(on(sub1));
    EXPECT_TRUE(on(sub2));
    // The waits add up: 3.0 + 5.0 + 2.9 is 10.9 s, just short of eleven, and the next 0.2 s
    // reaches 11.1 s. The step is thus pinned to within 0.1 s, or five frames, on either side.
    seconds(2.9f);
    EXPECT_FALSE(on(prompt));
    seconds(0.2f);
    EXPECT_TRUE(on(prompt));
    seconds(2.0f);
    EXPECT_FALSE(on(sub2));
    // The trigger went off with the first entry: walking in again does nothing.
    prompt->set_active(false);
    enter();
    // Twelve seconds goes past the eleven-second mark, so a second talk would have switched the
    // prompt back on.
    seconds(12.0f);
    EXPECT_FALSE(on(prompt) || on(sub1));
}

TEST_F(TrainRide, OneMoreTimePanelTenSecondsAfterThePressThenSixSecondsToTaskComplete) {
    enter();
    seconds(11.0f);
    // The press destroys the prompt, so the raw pointer must not be read afterwards. The reference
    // gives null once the object is gone.
    const ObjectRef prompt_ref(prompt);
    ride->Interact_Functions();
    seconds(1.9f);
    EXPECT_TRUE(on(gameplay));  // the fade is still going dark
    seconds(0.2f);
    EXPECT_FALSE(on(gameplay) || on(task9) || on(actors));
    EXPECT_TRUE(on(riding) && on(in_train));
    EXPECT_EQ(prompt_ref.try_get(), nullptr);
    EXPECT_EQ(ride->object().child_count(), 1u);  // the second child is gone
    // Counted from the press, 1.9 + 0.2 + 7.8 is 9.9 s, and the next step reaches 10.1 s, so the
    // panel opens between the two.
    seconds(7.8f);
    EXPECT_FALSE(on(more));
    seconds(0.2f);
    EXPECT_TRUE(on(more) && on(exit) && on(go_on));
    EXPECT_EQ(world.time_scale(), 0);

    // The count is taken with the panel already open, so the difference covers Earn_Time alone.
    const int ads = ads_requested();
    ride->Earn_Time();
    EXPECT_EQ(ads_requested(), ads + 1);
    // The time scale has to return to 1 here, or the waits below would not advance in game time.
    EXPECT_EQ(world.time_scale(), 1);
    EXPECT_TRUE(on(end));
    // Three times the first wait, so a panel that came round again would be open by now.
    seconds(30);
    EXPECT_FALSE(on(more));  // once per ride

    const int tasks = key(keys::kTask);
    // Ending the ride removes the station itself, so its reference is taken while it still exists.
    const ObjectRef station(&ride->object());
    ride->End_Ride_Function();
    frames(1);
    EXPECT_FALSE(on(riding));
    // With the single frame above this is 3.92 s after the call, and the next step makes 4.12 s.
    // The later pair, 5.92 s and 6.12 s, brackets the task count in the same way.
    seconds(3.9f);
    EXPECT_FALSE(on(controls) || on(friends));
    seconds(0.2f);
    EXPECT_TRUE(on(friends) && on(controls) && on(gameplay) && on(task10));
    EXPECT_FALSE(on(exit));
    seconds(1.8f);
    EXPECT_EQ(key(keys::kTask), tasks);
    seconds(0.2f);
    EXPECT_EQ(key(keys::kTask), tasks + 1);
    EXPECT_EQ(station.try_get(), nullptr);
}

TEST_F(TrainRide, LeavingFromThePanelAsksForNoAdOfItsOwn) {
    // The press is made without walking in first: the ride and its panel do not depend on the talk
    // having run.
    ride->Interact_Functions();
    seconds(10.1f);
    // Stops the test if the panel is not up, since leaving from it is the case under test.
    ASSERT_EQ(world.time_scale(), 0);
    const int ads = ads_requested();
    ride->End_Ride_Function();
    EXPECT_EQ(world.time_scale(), 1);
    seconds(6.1f);
    EXPECT_EQ(ads_requested(), ads + 1);  // the task-complete screen's own
}

// --- the speed control ---

class TrainSpeed : public TasksTest {
  protected:
    // The speed is read back from the static FollowVertMid instance, so a track has to exist
    // before the manager's first frame.
    TrainSpeed() {
        register_rides();
        Object* track = world.create_object("Track");
        track->add_component<game::FollowVertMid>();
        Object* o = world.create_object("Controls");
        sound = o->add_component<AudioSource>();
        clip = std::make_shared<AudioClip>();
        // A hundred zero samples make a silent clip. A clip must be present for the manager to set
        // the pitch at all.
        clip->samples().assign(100, 0);
        sound->clip = clip;
        manager = o->add_component<game::TrainManager>();
        frames(1);
    }
    float track_speed() const { return game::FollowVertMid::Instance->TrainSpeed; }
    AudioSource* sound;
    std::shared_ptr<AudioClip> clip;
    game::TrainManager* manager;
};

TEST_F(TrainSpeed, HeldButtonsStepEveryFrameAndStopJustPastTheirLimits) {
    manager->SpeedUp();
    frames(10);
    // Ten frames at 0.02 a frame give 0.2.
    EXPECT_NEAR(manager->speed, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(track_speed(), manager->speed);
    // 1600 steps of 0.02 would add 32, enough to pass the limit of 30 from 0.2. The last step may
    // overshoot by up to 0.02, and the extra 0.001 is for rounding.
    frames(1600);
    EXPECT_GT(manager->speed, 30.0f);
    EXPECT_LE(manager->speed, 30.0f + 0.021f);
    manager->onPointerUp();
    const float top = manager->speed;
    frames(10);
    EXPECT_EQ(manager->speed, top);  // released: kept

    // The brake from 0.05 ends one step below zero, and the train creeps back.
    manager->speed = 0.05f;
    manager->Stop();
    frames(5);
    EXPECT_NEAR(manager->speed, -0.05f, 1e-5f);
    // The negative speed reaches the track as it is, not clamped to zero.
    EXPECT_NEAR(track_speed(), -0.05f, 1e-5f);
    // The brake is let go first, so it does not act together with SpeedDown below.
    manager->onPointerUp();
    // A held button still steps while play is frozen.
    world.set_time_scale(0);
    manager->speed = 1;
    manager->SpeedDown();
    frames(5);
    // Five steps of 0.02 take 1 down to 0.9 with the time scale at 0, so the step is not
    // multiplied by game time.
    EXPECT_NEAR(manager->speed, 0.9f, 1e-4f);
}

TEST_F(TrainSpeed, TheScrollBarsDriveTheTrackTheSoundAndTheSideKey) {
    manager->SpeedChangeScrollBar(0.5f);
    EXPECT_FLOAT_EQ(track_speed(), 13.0f);
    EXPECT_FLOAT_EQ(sound->pitch, 0.75f);
    EXPECT_EQ(manager->speed, 0);  // the buttons go on from their own speed
    frames(1);
    EXPECT_EQ(sound->pitch, 0);  // speed 0 sets the pitch again each frame
    manager->CamChangeScrollBar(1.0f);
    EXPECT_FLOAT_EQ(store->get_float(keys::kSide), 180.0f);
    // Without a clip the pitch is never touched.
    sound->clip.reset();
    // 0.3 differs from the 0 that a frame at speed 0 would set, so a write to the pitch would
    // show.
    sound->pitch = 0.3f;
    manager->SpeedChangeScrollBar(1.0f);
    frames(2);
    EXPECT_FLOAT_EQ(sound->pitch, 0.3f);
    // The full bar gives 26, as half of it gave 13. The value outlasts two frames at manager speed
    // 0: with no button held, the frame step leaves the track alone.
    EXPECT_FLOAT_EQ(track_speed(), 26.0f);
}

// --- the animated trains ---

class TrainEnds : public TasksTest {
  protected:
    TrainEnds() {
        register_rides();
        train = world.create_object("Train");
        // One ten-second clip that does not loop, so a second of play moves the normalized time by
        // 0.1. Its speed comes from "New Float", and a negative value plays it backwards.
        nlohmann::json j = {
            {"kind", "animator"},
            {"parameters", {{{"name", "New Float"}, {"type", "float"}, {"default", 1.0}}}},
            {"default", "Take 001"},
            {"states",
             {{{"name", "Take 001"},
               {"speed_param", "New Float"},
               {"clip", {{"length", 10.0}, {"loop", false}}}}}}};
        std::string error;
        anim = train->add_component<Animator>();
        anim->controller = AnimatorController::from_json(j, &error);
        EXPECT_TRUE(anim->controller) << error;
        marker = world.create_object("End_Marker");
        marker->set_position({0, 1, 0});
        auto* box = marker->add_component<BoxCollider>();
        box->isTrigger = true;
        box->size = vec3(2);
        ends = marker->add_component<game::TrainCollider>();
        ends->Train = train;
        front = world.create_object("Front_Car");
        // The tag sets this body apart: it halts the train, while the untagged kind of entry
        // tested at the end does not.
        front->set_tag("Front");
        front->set_position(kAway);
        front->add_component<BoxCollider>()->size = vec3(0.5f);
        front->add_component<Rigidbody>()->isKinematic = true;
        frames(2);
    }
    // The body has left again before the checks, so the halt does not depend on it staying inside.
    void arrive(Object* body) {
        walk_to(body, {0, 1, 0}, 1);
        walk_to(body, kAway, 1);
    }
    Object *train, *marker, *front;
    Animator* anim;
    game::TrainCollider* ends;
};

TEST_F(TrainEnds, AFrontHaltsTheTrainAndItTurnsBackFiveSecondsLater) {
    seconds(2.0f);
    arrive(front);
    EXPECT_EQ(ends->count, -1);
    EXPECT_EQ(anim->get_speed(), 0);
    // The direction is already reversed during the halt, but the animator speed of 0 keeps the
    // train still until the wait ends.
    EXPECT_EQ(anim->get_float("New Float"), -1);
    const float halted = anim->normalized_time();
    // About two seconds of a ten-second clip is near 0.2, so the train had really been moving.
    EXPECT_GT(halted, 0.15f);
    seconds(4.8f);
    EXPECT_EQ(anim->get_speed(), 0);
    EXPECT_FLOAT_EQ(anim->normalized_time(), halted);  // standing where it halted
    // 4.8 + 0.4 is 5.2 s, just past the five-second wait.
    seconds(0.4f);
    EXPECT_EQ(anim->get_speed(), 1);
    seconds(1.0f);
    EXPECT_LT(anim->normalized_time(), halted);  // running backwards from where it stood

    // Anything else entering flips the next direction but halts nothing.
    player->set_position({0, 1, 0});
    frames(2);
    // The first entry made count -1, and this one turns it back to 1.
    EXPECT_EQ(ends->count, 1);
    EXPECT_EQ(anim->get_speed(), 1);
}

}  // namespace
}  // namespace zd::test
