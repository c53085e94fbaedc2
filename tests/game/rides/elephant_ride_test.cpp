// The elephant ride: the talk on entry, boarding, the one more-time panel,
// and the way back to walking play.
#include "game/rides/Elephant_Ride.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "game/rides/register.h"
#include "game/tasks/tasks_fixture.h"

namespace zd::test {
namespace {

// Takes one elephant ride station through its whole course on the game clock: entering starts the
// talk, Interact_Functions boards, a panel then freezes the time scale, and Earn_Time or
// End_Ride_Function sets it going again. The constructor wires plain objects into the ride's
// fields, and the tests read their active flags just before and just after each step is due.
// Prompt and station are destroyed along the way, so they are followed through ObjectRef.
class ElephantRide : public TasksTest {
  protected:
    ElephantRide() {
        // The registry is global while the constructor runs for each test, so the static makes the
        // registration happen once per process.
        static bool done = [] {
            game::register_game_rides(Registry::global());
            Registry::global().resolve_targets();
            return true;
        }();
        (void)done;
        // The instance is static and the fixture is new for each test, so it has to be pointed at
        // this test's ui.
        game::Ui_Manager::Instance = ui;
        store->set_int(keys::kPlayer, 1);
        ride = make_station<game::Elephant_Ride>("Elephant_Task", {0, 1, 0});
        // What the ride is to show starts off and what it is to hide starts on, so that each check
        // sees a real change.
        prompt = thing("Prompt", false);
        gameplay = thing("Gameplay", true);
        riding = thing("ElephantGameplay", false);
        task3 = thing("Task3", true);
        task4 = thing("Task4", false);
        exit = thing("Exit", false);
        actors = thing("Actors", true);
        sub1 = thing("Sub1", false);
        sub2 = thing("Sub2", false);
        controls = thing("Controls", true);
        buy_food = thing("BuyFood", false);
        more = thing("MoreTime", false);
        end = thing("End", false);
        go_on = thing("Continue", false);
        keeper = thing("Keeper", true);
        // Straight along +z from the station, which gives the facings the talk test expects: the
        // girl towards +z, the keeper towards -z.
        keeper->set_position({0, 0, 6});
        girl = thing("Girl", true);
        ride->InteractButton = prompt, ride->Gameplay = gameplay, ride->ElephantGameplay = riding;
        ride->Task3 = task3, ride->Task4 = task4, ride->Exit_Button = exit, ride->Actors = actors;
        ride->RideSubtitle1 = sub1, ride->RideSubtitle2 = sub2, ride->Controls = controls;
        ride->BuyFood = buy_food, ride->MoreTime = more, ride->endbtn = end;
        ride->ContinueBtn = go_on, ride->dummygirl = keeper, ride->Girl = girl;
        frames(1);
    }
    bool on(Object* o) const { return o->active_self(); }
    // Steps in and straight out again, so the talk has to carry on without the player standing
    // there.
    void enter() {
        walk_to(player, {0, 1, 0}, 1);
        walk_to(player, kAway, 1);
    }
    game::Elephant_Ride* ride;
    Object *prompt, *gameplay, *riding, *task3, *task4, *exit, *actors, *sub1, *sub2, *controls,
        *buy_food, *more, *end, *go_on, *keeper, *girl;
};

TEST_F(ElephantRide, TalkShowsThePromptElevenSecondsAfterEntering) {
    enter();
    EXPECT_FALSE(on(controls) || on(task3));
    // The keeper and the girl face each other.
    EXPECT_GT(glm::dot(girl->forward(), vec3(0, 0, 1)), 0.99f);
    EXPECT_GT(glm::dot(keeper->forward(), vec3(0, 0, -1)), 0.99f);
    seconds(3.0f);
    EXPECT_TRUE(on(sub1));
    seconds(5.0f);
    EXPECT_FALSE(on(sub1));
    EXPECT_TRUE(on(sub2));
    // 3.0 + 5.0 + 2.8 = 10.8 s since the entry, just short of the prompt; the next 0.2 s reach 11.
    seconds(2.8f);
    EXPECT_FALSE(on(prompt));
    seconds(0.2f);
    EXPECT_TRUE(on(prompt));
    EXPECT_TRUE(on(sub2));  // until the press
    // Walking in again talks again and shows the prompt again.
    prompt->set_active(false);
    enter();
    seconds(11.0f);
    EXPECT_TRUE(on(prompt));
}

TEST_F(ElephantRide, OneMoreTimePanelThenSixSecondsFromLeaveToTaskComplete) {
    enter();
    seconds(11.0f);
    // Boarding destroys the prompt, so the raw pointer must not be used after it; the reference
    // turns null instead.
    const ObjectRef prompt_ref(prompt);
    ride->Interact_Functions();
    frames(1);
    EXPECT_EQ(prompt_ref.try_get(), nullptr);
    EXPECT_FALSE(on(sub2) || on(gameplay) || on(task3) || on(actors));
    EXPECT_TRUE(on(riding));
    EXPECT_FALSE(ride->object().child(0)->active_self());
    EXPECT_EQ(ride->object().child_count(), 1u);  // the second child is gone
    // The panel is due 5 s after boarding: still off here, on after another 0.1 s.
    seconds(4.9f);
    EXPECT_FALSE(on(more));
    seconds(0.1f);
    EXPECT_TRUE(on(more) && on(exit) && on(go_on));
    EXPECT_EQ(world.time_scale(), 0);

    const int ads = ads_requested();
    ride->Earn_Time();
    EXPECT_EQ(ads_requested(), ads + 1);
    EXPECT_EQ(world.time_scale(), 1);
    EXPECT_TRUE(on(end));
    // Four times the wait that brought the panel up the first time.
    seconds(20);
    EXPECT_FALSE(on(more));  // once per ride

    const int tasks = key(keys::kTask);
    ride->End_Ride_Function();
    frames(1);
    EXPECT_FALSE(on(riding));
    EXPECT_FALSE(on(controls));
    // From the leave, walking play returns at about 4 s, and the task is counted and the station
    // removed at about 6 s; each is checked shortly before and after.
    seconds(3.9f);
    EXPECT_FALSE(on(controls));
    seconds(0.2f);
    // The third step: walking play, the stall and the next entry.
    EXPECT_TRUE(on(controls) && on(gameplay) && on(buy_food) && on(task4));
    EXPECT_FALSE(on(exit));
    EXPECT_EQ(key(keys::kTask), tasks);
    seconds(1.8f);
    EXPECT_EQ(key(keys::kTask), tasks);
    const ObjectRef station(&ride->object());
    seconds(0.2f);
    EXPECT_EQ(key(keys::kTask), tasks + 1);
    EXPECT_EQ(station.try_get(), nullptr);
}

// Leaving straight from the frozen panel: play resumes for the way back, and
// the only ad asked for is the task-complete screen's.
TEST_F(ElephantRide, LeavingFromThePanelAsksForNoAdOfItsOwn) {
    // Boards without the talk; 5.1 s is just past the moment the panel freezes play.
    ride->Interact_Functions();
    seconds(5.1f);
    ASSERT_EQ(world.time_scale(), 0);
    const int ads = ads_requested();
    ride->End_Ride_Function();
    EXPECT_EQ(world.time_scale(), 1);
    // These seconds pass only because leaving has set the time scale back to 1.
    seconds(6.1f);
    EXPECT_EQ(ads_requested(), ads + 1);
}

}  // namespace
}  // namespace zd::test
