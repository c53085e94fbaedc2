// The enter-variant triggers and the contact prompt, with real volumes: the
// water trap, the crowd switch and the look-inside wall; and the end of the
// bicycle ride.
#include "game/tasks/Collider_Script.h"
#include "game/tasks/Final_Task.h"
#include "game/tasks/Look_Inside.h"
#include "game/tasks/Water_Detection.h"
#include "tasks_fixture.h"

namespace zd::test {
namespace {

using namespace game;

// Moves kinematic bodies in and out of real volumes and lets the physics step raise the enter,
// stay and exit events that the components answer to. The water trap starts a delayed failure on
// each active screen set, the crowd switch swaps two groups once per entry, and the look-inside
// wall works by contact with a solid box. The ride's end needs no body: activating its object sets
// it off. Results are read after a frame has run, because moving a body raises no event by itself.
class WaterTest : public TasksTest {
  protected:
    WaterTest() {
        other = make_ui("OtherScreens");
        water = make_station<Water_Detection>("Water", {0, 0, 0});
        water->Manager1 = ObjectRef(&ui->object());
        water->Manager2 = ObjectRef(&other->object());
        frames(1);
    }
    Ui_Manager* other;
    Water_Detection* water;
};

TEST_F(WaterTest, FallingInFailsUnderEveryActiveScreenSet) {
    // One frame is enough for the entry to register, and the controls go at once; the failure
    // screen follows 2 s later. The two waits below stop just short of that moment and just past
    // it.
    walk_to(player, {0, 0, 0}, 1);
    EXPECT_FALSE(ui->controls.active_self());
    EXPECT_FALSE(other->controls.active_self());
    seconds(1.9f);
    EXPECT_FALSE(ui->levelfailed.active_self());
    seconds(0.15f);
    EXPECT_TRUE(ui->levelfailed.active_self());
    EXPECT_TRUE(other->levelfailed.active_self());
    // Failing also stops game time, so nothing that waits on scaled time goes on afterwards.
    EXPECT_EQ(world.time_scale(), 0);
}

TEST_F(WaterTest, OnlyTheActiveManagerFails) {
    // This switches off the object holding the manager, not its screens: the controls are a
    // sibling under the same root, so their own flag shows whether the trap touched them.
    other->object().set_active(false);
    walk_to(player, {0, 0, 0}, 1);
    seconds(2.1f);
    EXPECT_TRUE(ui->levelfailed.active_self());
    EXPECT_FALSE(other->levelfailed.active_self());
    EXPECT_TRUE(other->controls.active_self());
}

TEST_F(WaterTest, OnlyThePlayerFails) {
    // The duck has the same capsule and rigidbody as the player, so the tag alone makes the
    // difference.
    Object* duck = make_body("Duck", "Untagged");
    walk_to(duck, {0, 0, 0});
    seconds(3);
    EXPECT_FALSE(ui->levelfailed.active_self());
    EXPECT_TRUE(ui->controls.active_self());
}

TEST_F(WaterTest, StandingInTheWaterFailsOnce) {
    walk_to(player, {0, 0, 0}, 1);
    seconds(1);
    // Leaving does not call off the first run. It began at about 0 s and fails at 2 s, within the
    // wait that ends near 2.3 s, while the second run is not due until about 3.1 s.
    walk_to(player, kAway);
    walk_to(player, {0, 0, 0}, 1);  // a second entry starts a second run, 2 s after it
    seconds(1.2f);
    EXPECT_TRUE(ui->levelfailed.active_self());
    EXPECT_EQ(ads_requested(), 2) << "one per manager so far";
}

class CrowdSwitch : public TasksTest {
  protected:
    CrowdSwitch() {
        sw = make_station<Collider_Script>("CrowdSwitch");
        sw->population1 = crowd1 = thing("Crowd1", true);
        sw->population2 = crowd2 = thing("Crowd2", false);
        frames(1);
    }
    // One full visit. The walk back out matters, because the next crossing counts only if it
    // raises a new enter event.
    void cross() {
        walk_to(player, {0, 1, 0});
        frames(10);  // staying inside swaps nothing more
        walk_to(player, kAway);
    }
    Collider_Script* sw;
    Object *crowd1, *crowd2;
};

TEST_F(CrowdSwitch, EachCrossingSwaps) {
    cross();
    EXPECT_FALSE(crowd1->active_self());
    EXPECT_TRUE(crowd2->active_self());
    cross();
    EXPECT_TRUE(crowd1->active_self());
    EXPECT_FALSE(crowd2->active_self());
}

TEST_F(CrowdSwitch, BothShownHidesTheFirst) {
    // The first group decides: if it is shown it gives way to the second, whatever the second's
    // state was. The end state is the same as after a normal first crossing.
    crowd2->set_active(true);
    cross();
    EXPECT_FALSE(crowd1->active_self());
    EXPECT_TRUE(crowd2->active_self());
}

TEST_F(CrowdSwitch, NeitherShownStaysSo) {
    crowd1->set_active(false);
    cross();
    EXPECT_FALSE(crowd1->active_self());
    EXPECT_FALSE(crowd2->active_self());
    Object* walker = make_body("Walker", "Untagged");
    // With the first group shown again, a player's entry would swap the groups, so this really
    // tests the walker's tag.
    crowd1->set_active(true);
    walk_to(walker, {0, 1, 0});
    EXPECT_TRUE(crowd1->active_self()) << "other bodies pass unnoticed";
}

TEST_F(TasksTest, LookInsideWhileTouching) {
    Object* wall = world.create_object("Cage");
    wall->set_position({0, 1, 0});
    // The box is solid, not a trigger, so the prompt depends on contact events. Its face is at x =
    // 1, and a capsule of radius 0.3 at x = 1.2 reaches to 0.9, which is 0.1 m of overlap.
    wall->add_component<BoxCollider>()->size = {2, 2, 2};
    auto* look = wall->add_component<Look_Inside>();
    Object* button = thing("LookButton", false);
    look->Look_Inside_Button = button;
    frames(1);

    walk_to(player, {1.2f, 1, 0});  // the capsule's side presses into the wall
    EXPECT_TRUE(button->active_self());
    frames(10);
    EXPECT_TRUE(button->active_self());
    walk_to(player, kAway);
    EXPECT_FALSE(button->active_self());

    Object* keeper = make_body("Keeper", "Untagged");
    walk_to(keeper, {1.2f, 1, 0});
    EXPECT_FALSE(button->active_self());
}

TEST_F(TasksTest, FinalTaskTurnsTheRideBackIntoWalking) {
    struct Case {
        std::int32_t player;
        bool girl, boy;
    };
    // A stored 1 brings back the girl and 2 the boy. Neither 0 nor 7 picks anyone, yet the rest of
    // the change still happens.
    for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false},
                   Case{7, false, false}}) {
        // The choice is stored before the object is activated, since activation is what sets off
        // the change that reads it.
        store->set_int(keys::kPlayer, c.player);
        Object* holder = world.create_object("FinalTask");
        // Inactive from the start, so the frame below can show that the component does nothing
        // until its object is switched on.
        holder->set_active(false);
        auto* fin = holder->add_component<Final_Task>();
        fin->Cyclegameplay = thing("Cycle", true);
        fin->fadeimage = thing("Fade", true);
        fin->boy = thing("Boy", false);
        fin->girl = thing("Girl", false);
        fin->task2 = thing("Task2", false);
        frames(1);
        EXPECT_FALSE(fin->task2.active_self()) << "nothing before the previous task shows it";
        holder->set_active(true);
        frames(1);
        EXPECT_EQ(fin->girl.active_self(), c.girl) << c.player;
        EXPECT_EQ(fin->boy.active_self(), c.boy) << c.player;
        EXPECT_FALSE(fin->Cyclegameplay.active_self());
        EXPECT_FALSE(fin->fadeimage.active_self());
        EXPECT_TRUE(fin->task2.active_self());
    }
}

}  // namespace
}  // namespace zd::test
