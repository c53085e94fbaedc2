// The zoo's first tasks: the two cage views with their more-time panel, the
// fruit stall's talk, the two feedings and the injured-stag hand-back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/register.h"
#include "game/story/Emd_StagCutscene.h"
#include "game/story/Feed_Goriila.h"
#include "game/story/Feed_Stags.h"
#include "game/story/Fruit_Shop.h"
#include "game/story/Visit_Stags.h"
#include "game/story/Zoo_Task1.h"
#include "game/story/register.h"
#include "game/tasks/tasks_fixture.h"
#include "game/world/RandomMotion.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

// Presses the zoo's stations on a simulated world and checks what shows, hides or is destroyed as
// time passes. A test builds a station with its objects, runs a frame, calls the press method and
// then steps time to just before and just after a delay ends. Results are read from active flags,
// the saved task counter, the ad count, the time scale and the spawn trace. Two derived fixtures
// wrap pairs of similar station classes in plain structs, so one test body can run against both.
// Counters are mostly compared with a value taken before the action.
class ZooTest : public TasksTest {
  protected:
    // The registry is global while a fixture is built for each test, so the static's initialiser
    // does the registration once per process. Targets are resolved last, after the nav, world and
    // story types are all in.
    ZooTest() {
        static bool done = [] {
            Registry& r = Registry::global();
            register_nav(r);
            game::register_game_world(r);
            game::register_game_story(r);
            r.resolve_targets();
            return true;
        }();
        (void)done;
    }
    // Dereferences the pointer unchecked. For an object that a station destroys, take an ObjectRef
    // before the press and test that instead.
    bool on(Object* o) const { return o->active_self(); }
    float scale() const { return world.time_scale(); }
};

// --- the cage views ---

// The parts of a cage view the table below fills into either class.
struct View {
    // Raw pointers to objects that live in the world. The task and next_task pair stands for Task2
    // and Task3 on the cheetah's view but Task1 and Task2 on the stags'.
    Object *gameplay, *cam, *task, *next_task, *next_station, *more, *exit, *go_on, *end, *prompt;
    // Held as the base Component because the two view classes are different types; the tests need
    // it just to reach the station's object.
    Component* station;
    // Hide the differing method names: the press is Interact_Functions on the cheetah's view and
    // Interact_Function on the stags'.
    std::function<void()> press, earn, leave;
};

class CageViews : public ZooTest {
  protected:
    // The stags' or the cheetah's view, every object shown or hidden as the
    // zoo has them before the press; cheetah != nullptr makes the cheetah's.
    View make(bool cheetah_view) {
        // Value-initialised, so the pointers start null and the callbacks empty until the lines
        // below fill them.
        View v{};
        v.gameplay = thing("Gameplay", true);
        v.cam = thing("CageCam", false);
        v.task = thing("Task", true);
        v.next_task = thing("NextTask", false);
        v.next_station = thing("NextStation", false);
        v.more = thing("MoreTime", false);
        v.exit = thing("Exit", false);
        v.go_on = thing("Continue", false);
        v.end = thing("End", false);
        v.prompt = thing("Prompt", true);
        if (cheetah_view) {
            auto* s = make_station<game::Zoo_Task1>("Cheetah_View");
            // The task numbers run one ahead of the stags' view: Task2 is the entry being finished
            // here and Task3 the one that follows.
            s->Gameplay = v.gameplay, s->CageCam = v.cam, s->Task2 = v.task, s->Task3 = v.next_task;
            s->Elephant_Task = v.next_station, s->MoreTime = v.more, s->Exit_View = v.exit;
            s->ContinueBtn = v.go_on, s->endbtn = v.end, s->InteractButton = v.prompt;
            Object* c = thing("Cheetah", true);
            c->add_component<NavAgent>();
            // Kept in the fixture as well, since View has no field for it and the eating test
            // reads its flag directly.
            cheetah = c->add_component<game::RandomMotion>();
            s->cheetah = c;
            v.station = s;
            // The lambda copies the raw station pointer. Leaving the view destroys the station, so
            // none of the three callbacks may be called after that.
            v.press = [s] { s->Interact_Functions(); };
            v.earn = [s] { s->Earn_Time(); };
            v.leave = [s] { s->Exit_View_Function(); };
        } else {
            auto* s = make_station<game::Visit_Stags>("Stag_View");
            s->Gameplay = v.gameplay, s->CageCam = v.cam, s->Task1 = v.task, s->Task2 = v.next_task;
            // The next station is the cheetah's view here, where the cheetah's own station hands
            // over to Elephant_Task.
            s->Visit_Cheetah = v.next_station, s->MoreTime = v.more, s->Exit_View = v.exit;
            s->ContinueBtn = v.go_on, s->EndBtn = v.end, s->InteractButton = v.prompt;
            v.station = s;
            v.press = [s] { s->Interact_Function(); };
            v.earn = [s] { s->Earn_Time(); };
            v.leave = [s] { s->Exit_View_Function(); };
        }
        return v;
    }
    // Null until make(true) runs; make(false) leaves it as it was.
    game::RandomMotion* cheetah = nullptr;
};

TEST_F(CageViews, PanelFreezesTheViewFiveSecondsAfterThePress) {
    // Both rounds share one world, and the first round's objects stay in it. The checks go through
    // the pointers in v, so the repeated names do not clash.
    for (bool cheetah_view : {false, true}) {
        SCOPED_TRACE(cheetah_view ? "cheetah" : "stags");
        View v = make(cheetah_view);
        frames(1);
        v.press();
        EXPECT_FALSE(on(v.gameplay));
        EXPECT_TRUE(on(v.cam));
        EXPECT_FALSE(on(v.task));
        // The station hides its own object during the press, so the panel's delay has to run on
        // without an active owner.
        EXPECT_FALSE(v.station->object().active_self());
        // 4.9 s and then 0.2 s more make 5.1 s, which brackets the five-second delay without
        // depending on the exact frame.
        seconds(4.9f);
        EXPECT_FALSE(on(v.more));
        seconds(0.2f);
        // The delayed call fired although the station's object is inactive.
        EXPECT_TRUE(on(v.more) && on(v.exit) && on(v.go_on));
        EXPECT_EQ(scale(), 0);
        // Frozen: game time stands still while the panel shows.
        const double t = world.time().game;
        // Stepping goes on at scale 0 but adds nothing to game time, so the two readings can be
        // compared for exact equality.
        seconds(1);
        EXPECT_EQ(world.time().game, t);
        // Going on: panel away, play on, the end button, one interstitial.
        const int ads = ads_requested();
        // Called while the scale is still 0, so Earn_Time itself has to set time running again.
        v.earn();
        EXPECT_FALSE(on(v.more));
        EXPECT_EQ(scale(), 1);
        EXPECT_TRUE(on(v.end));
        // Compared with the count taken just before, because requests add up over both rounds.
        EXPECT_EQ(ads_requested(), ads + 1);
        // The panel comes once per view.
        v.more->set_active(false);
        // Six seconds outlast the five-second delay, so a panel scheduled a second time would be
        // showing by now.
        seconds(6);
        EXPECT_FALSE(on(v.more));
        // Puts the clock back to normal speed so the next round's delays can run.
        world.set_time_scale(1);
    }
}

// Leaving straight from the panel: no ad of the station's own (the
// task-complete screen asks for one), the next station and entry shown, the
// station and its prompt gone, one task counted.
TEST_F(CageViews, LeavingFromThePanelHandsOver) {
    for (bool cheetah_view : {false, true}) {
        SCOPED_TRACE(cheetah_view ? "cheetah" : "stags");
        // Instance is a static pointer, so it is aimed at this test's own ui before the station is
        // built and pressed.
        game::Ui_Manager::Instance = ui;
        View v = make(cheetah_view);
        frames(1);
        v.press();
        seconds(5.1f);
        // Stops the test here if the panel has not frozen the game, as the checks below are about
        // leaving from that state.
        ASSERT_EQ(scale(), 0);
        const int ads = ads_requested();
        const int tasks = key(keys::kTask);
        // Taken while both objects still exist. After the hand-over the raw pointers would dangle,
        // whereas try_get answers null.
        const ObjectRef station(&v.station->object()), prompt(v.prompt);
        v.leave();
        // Gives the world a frame to carry out the destruction before the two references are
        // tested.
        frames(1);
        EXPECT_EQ(ads_requested(), ads + 1);  // the task-complete screen's, none else
        EXPECT_EQ(key(keys::kTask), tasks + 1);
        EXPECT_TRUE(on(v.next_station) && on(v.next_task) && on(v.gameplay));
        EXPECT_FALSE(on(v.cam) || on(v.exit) || on(v.more));
        EXPECT_EQ(station.try_get(), nullptr);
        EXPECT_EQ(prompt.try_get(), nullptr);
        // Closes the task-complete screen and lets time run again; otherwise the next round would
        // begin frozen.
        ui->ContinueGame();
    }
}

// The flag has to survive the panel, Earn_Time and three more seconds of play, and only leaving
// may clear it.
TEST_F(CageViews, CheetahIsToldToEatFromThePressToTheExit) {
    View v = make(true);
    frames(1);
    EXPECT_FALSE(cheetah->isThereAnyThingToEat);
    v.press();
    EXPECT_TRUE(cheetah->isThereAnyThingToEat);
    seconds(5.1f);
    v.earn();
    seconds(3);
    EXPECT_TRUE(cheetah->isThereAnyThingToEat);
    v.leave();
    // No frame passes after leave, so the flag must be cleared within the call itself.
    EXPECT_FALSE(cheetah->isThereAnyThingToEat);
}

// --- the fruit stall ---

TEST_F(ZooTest, FruitStallTalksOnEntryAndSellsOnThePress) {
    game::Ui_Manager::Instance = ui;
    // The stall stands at the very point the player walks to further down, so entering its volume
    // starts the talk.
    auto* s = make_station<game::Fruit_Shop>("Stall", {0, 1, 0});
    Object* task4 = thing("Task4", true);
    Object* task5 = thing("Task5", false);
    Object* gameplay = thing("Gameplay", true);
    Object* feed = thing("Feed_Animals", false);
    Object* prompt = thing("Prompt", false);
    Object* sub1 = thing("Sub1", false);
    Object* sub2 = thing("Sub2", false);
    Object* sub3 = thing("Sub3", false);
    Object* boy = thing("Boy", true);
    Object* girl = thing("Girl", false);
    Object* seller = thing("Seller", true);
    // Placed along +z from the children, which makes (0, 0, 1) the direction they are expected to
    // face.
    seller->set_position({0, 0, 5});
    Object* bag_boy = thing("BagBoy", false);
    Object* bag_girl = thing("BagGirl", false);
    Object* stars = thing("Stars", false);
    s->Task4 = task4, s->Task5 = task5, s->Gameplay = gameplay, s->Feed_Animals = feed;
    s->InteractButton = prompt, s->Sub1 = sub1, s->Sub2 = sub2, s->Sub3 = sub3;
    s->Boy = boy, s->Girl = girl, s->seller = seller, s->HandBagBoy = bag_boy;
    s->HandBagGirl = bag_girl, s->Stars = stars;
    frames(1);
    walk_to(player, {0, 1, 0}, 1);
    // Start of the ten-second talk, read right after the walk that brings the player in.
    const double entered = world.time().game;
    EXPECT_FALSE(on(task4) || on(gameplay));
    // Both children face the seller.
    EXPECT_GT(glm::dot(boy->forward(), vec3(0, 0, 1)), 0.99f);
    // A dot product above 0.99 allows roughly 8 degrees of error. The girl is hidden at the start,
    // yet she must be turned too.
    EXPECT_GT(glm::dot(girl->forward(), vec3(0, 0, 1)), 0.99f);
    // Aims at 9.9 s after entry. Nothing steps the world between the two clock readings, so 0 is
    // subtracted now, and any frames added above would be made up for.
    seconds(9.9f - static_cast<float>(world.time().game - entered));
    EXPECT_FALSE(on(prompt));
    EXPECT_TRUE(on(sub2));
    // Brings the total to 10.1 s, by which point the second line of talk has given way to the
    // prompt.
    seconds(0.2f);
    EXPECT_TRUE(on(prompt));
    EXPECT_FALSE(on(sub2));

    const int tasks = key(keys::kTask);
    // The press destroys the prompt, so it is watched through a reference taken beforehand.
    const ObjectRef prompt_ref(prompt);
    s->Interact_Function();
    frames(1);
    EXPECT_EQ(prompt_ref.try_get(), nullptr);
    EXPECT_TRUE(on(sub3));
    // With the frame above, this stops just short of three seconds after the press; the next 0.2 s
    // crosses the hand-over.
    seconds(2.9f);
    EXPECT_FALSE(on(bag_boy));
    seconds(0.2f);
    EXPECT_TRUE(on(bag_boy) && on(bag_girl) && on(gameplay) && on(feed) && on(task5));
    EXPECT_FALSE(on(sub3));
    EXPECT_FALSE(s->object().active_self());
    EXPECT_EQ(key(keys::kTask), tasks + 1);
    // A sparkle at each child.
    int sparkles = 0;
    // Counts spawn records whose source contains "Stars", so a longer name or path around that
    // word still matches.
    for (auto& e : world.trace().of_kind("spawn"))
        if (e["from"].get<std::string>().find("Stars") != std::string::npos) ++sparkles;
    EXPECT_EQ(sparkles, 2);
}

// --- the feedings ---

struct Feeding {
    // The boy and girl are the two possible throwers. The fruit is the template that gets copied,
    // not the piece that is thrown.
    Object *boy, *girl, *controls, *prompt, *task, *next_task, *next, *fruit;
    Component* station;
    std::function<void()> press;
};

// Runs the gorilla's and the stags' feeding through one struct. The saved "Player" value must be
// set before the press, as it decides who throws.
class Feedings : public ZooTest {
  protected:
    // The gorilla's or the stags' feeding station with a fruit template tagged "Orange".
    Feeding make(bool gorilla) {
        Feeding f{};
        // The boy starts hidden and the girl shown, whichever child the test picks.
        f.boy = thing("Boy", false);
        f.girl = thing("Girl", true);
        f.controls = thing("Controls", true);
        f.prompt = thing("Prompt", true);
        f.task = thing("Task", true);
        f.next_task = thing("NextTask", false);
        f.next = thing("Next", false);
        // An inactive parent keeps the template out of play although its own flag stays on. The
        // gorilla test looks up the tag and expects to get the thrown copy.
        Object* templates = thing("Templates", false);
        f.fruit = world.create_object("Fruit", templates);
        f.fruit->set_tag("Orange");
        Object* at_boy = thing("ThrowBoy", true);
        Object* at_girl = thing("ThrowGirl", true);
        // Moves the girl's throw point away from the boy's, so the fruit's position tells which of
        // the two was used.
        at_girl->set_position({1, 2, 3});
        add_throw_animator(f.boy);
        add_throw_animator(f.girl);
        if (gorilla) {
            auto* s = make_station<game::Feed_Goriila>("Feed_Gorilla", {4, 0, 4});
            s->Boy = f.boy, s->Girl = f.girl, s->fruit = f.fruit, s->throwPositionBoy = at_boy;
            s->throwPositionGirl = at_girl, s->controls = f.controls;
            // The gorilla's feeding finishes Task5 and opens Task6 with the stags; the stags'
            // feeding finishes Task6 and opens Task7 with the doctor's call.
            s->interaction_button = f.prompt, s->Task5 = f.task, s->Task6 = f.next_task;
            s->Stags = f.next;
            Object* g = thing("Gorilla", true);
            g->add_component<NavAgent>();
            gorilla_motion = g->add_component<game::RandomMotion>();
            s->Gorilla = g;
            f.station = s;
            f.press = [s] { s->Interaction(); };
        } else {
            auto* s = make_station<game::Feed_Stags>("Feed_Stags", {4, 0, 4});
            s->Boy = f.boy, s->Girl = f.girl, s->fruit = f.fruit, s->throwPositionBoy = at_boy;
            s->throwPositionGirl = at_girl, s->controls = f.controls;
            s->interaction_button = f.prompt, s->Task6 = f.task, s->Task7 = f.next_task;
            s->Call_Doctor = f.next;
            f.station = s;
            f.press = [s] { s->Interaction(); };
        }
        return f;
    }
    // Builds a controller with two one-second states and no transitions or parameters, enough for
    // a test to see that "Throw" is the current state.
    void add_throw_animator(Object* o) {
        nlohmann::json j = {{"kind", "animator"},
                            {"states",
                             {{{"name", "Idle"}, {"clip", {{"length", 1.0}}}},
                              {{"name", "Throw"}, {"clip", {{"length", 1.0}}}}}}};
        std::string error;
        o->add_component<Animator>()->controller = AnimatorController::from_json(j, &error);
    }
    // Counts over the whole trace since the test began, so the result is a running total and not
    // the throws since the last call.
    int fruits_thrown() {
        int n = 0;
        for (auto& e : world.trace().of_kind("spawn"))
            if (e["from"].get<std::string>().find("Fruit") != std::string::npos) ++n;
        return n;
    }
    // Set only for the gorilla's station; it stays null when just the stags' station is made.
    game::RandomMotion* gorilla_motion = nullptr;
};

// A "Player" of 3 closes the station down and then does nothing more.
TEST_F(Feedings, NeitherChildClosesDownWithoutAThrow) {
    for (bool gorilla : {true, false}) {
        SCOPED_TRACE(gorilla ? "gorilla" : "stags");
        game::Ui_Manager::Instance = ui;
        // The other tests store 1 for the girl and 2 for the boy, so 3 selects neither.
        store->set_int(keys::kPlayer, 3);
        Feeding f = make(gorilla);
        frames(1);
        const int tasks = key(keys::kTask);
        const ObjectRef prompt(f.prompt);
        f.press();
        frames(1);
        EXPECT_FALSE(on(f.controls) || on(f.task));
        EXPECT_EQ(prompt.try_get(), nullptr);
        EXPECT_FALSE(f.station->object().get_component<BoxCollider>()->enabled());
        EXPECT_FALSE(f.station->object().child(0)->active_self());
        // Both of the first two children are hidden here, unlike the zoo gate, which hides the
        // first and keeps the second.
        EXPECT_FALSE(f.station->object().child(1)->active_self());
        // Longer than the gorilla's full sequence of about 6.9 s, so any late throw or hand-over
        // would have happened.
        seconds(8);
        EXPECT_EQ(fruits_thrown(), 0);
        EXPECT_FALSE(on(f.next_task) || on(f.next));
        EXPECT_EQ(key(keys::kTask), tasks);
    }
}

TEST_F(Feedings, GorillaIsSentToTheThrownFruitThenTheStagsOpen) {
    game::Ui_Manager::Instance = ui;
    store->set_int(keys::kPlayer, 1);
    Feeding f = make(true);
    frames(1);
    f.press();
    frames(1);
    // The girl stands at the station and throws.
    EXPECT_LT(glm::distance(f.girl->position(), vec3(4, 0, 4)), 1e-4f);
    EXPECT_EQ(f.girl->get_component<Animator>()->current_state(), "Throw");
    // One 0.02 s frame plus 0.7 s gives 0.72 s, just before the throw at 0.8 s. The next step
    // reaches 0.92 s.
    seconds(0.7f);
    EXPECT_EQ(fruits_thrown(), 0);
    seconds(0.2f);
    ASSERT_EQ(fruits_thrown(), 1);
    Object* thrown = world.find_with_tag("Orange");
    ASSERT_NE(thrown, nullptr);
    EXPECT_LT(glm::distance(thrown->position(), vec3(1, 2, 3)), 1e-4f);
    seconds(1.85f);  // 2.77 s after the press
    EXPECT_FALSE(gorilla_motion->isThereAnyThingToEat);
    // Reaches 2.87 s, so the gorilla is told of the fruit somewhere between 2.77 s and here.
    seconds(0.1f);
    EXPECT_TRUE(gorilla_motion->isThereAnyThingToEat);
    // The gorilla's target must be the thrown copy itself, not the throw point or the template.
    EXPECT_EQ(gorilla_motion->EatingPosition.get(), thrown);
    const int tasks = key(keys::kTask);
    // Reaches 6.67 s with the next entry still hidden; the following 0.2 s, to 6.87 s, crosses the
    // hand-over.
    seconds(3.8f);
    EXPECT_FALSE(on(f.next_task));
    seconds(0.2f);
    EXPECT_TRUE(on(f.next_task) && on(f.next));
    EXPECT_EQ(key(keys::kTask), tasks + 1);
}

// The stags' feeding: throw, fade, then the cutscene and the task-complete
// screen together; the end hook fades back and opens the doctor's call.
TEST_F(Feedings, StagsFeedingPlaysTheCutsceneAndTheHookBringsPlayBack) {
    game::Ui_Manager::Instance = ui;
    store->set_int(keys::kPlayer, 2);
    Feeding f = make(false);
    // Valid because make(false) builds a Feed_Stags; the cast gives access to the cutscene fields
    // that Feeding leaves out.
    auto* s = static_cast<game::Feed_Stags*>(f.station);
    Object* gameplay = thing("gameplay", true);
    Object* cut_objects = thing("CutscenObjects", false);
    Object* boy_bag = thing("BoyBag", true);
    Object* girl_bag = thing("GirlBag", true);
    Object* fade = thing("Fading", true);
    nlohmann::json j = {{"kind", "animator"},
                        {"parameters", {{{"name", "FadeOut"}, {"type", "bool"}}}},
                        {"states", {{{"name", "Fade In"}, {"clip", {{"length", 1.0}}}}}}};
    std::string error;
    auto* fade_anim = fade->add_component<Animator>();
    fade_anim->controller = AnimatorController::from_json(j, &error);
    // The player gets no timeline, so nothing here runs to an end by itself and the test switches
    // the end hook on by hand.
    auto* cutscene = thing("Cutscene", true)->add_component<CutscenePlayer>();
    s->gameplay = gameplay, s->CutscenObjects = cut_objects, s->BoyBag = boy_bag;
    s->GirlBag = girl_bag, s->Fading = fade, s->InjuredStag = cutscene;
    frames(1);
    const int tasks = key(keys::kTask);
    f.press();
    seconds(1.4f);  // 0.8 s throw, 0.5 s, then the fade goes dark
    EXPECT_EQ(fruits_thrown(), 1);
    EXPECT_FALSE(fade_anim->get_bool("FadeOut"));
    // At 3.4 s play is hidden and the fade is clearing again, but the cutscene's objects are not
    // out yet; they appear by 4.2 s.
    seconds(2.0f);
    EXPECT_FALSE(on(gameplay));
    EXPECT_TRUE(fade_anim->get_bool("FadeOut"));
    EXPECT_FALSE(on(cut_objects));
    seconds(0.8f);
    EXPECT_TRUE(on(cut_objects));
    EXPECT_FALSE(on(boy_bag));
    EXPECT_TRUE(on(girl_bag));
    EXPECT_EQ(key(keys::kTask), tasks + 1);
    EXPECT_EQ(scale(), 0);  // the cutscene waits behind the task-complete screen
    // Releases the frozen clock, without which the hook's two-second wait below would never pass.
    ui->ContinueGame();

    // The cutscene's last frame switches on its end hook.
    Object* thoughts = thing("Thoughts", true);
    // Created inactive so that adding the component does not set it off before Manager and
    // thoughts are assigned.
    Object* hook_obj = thing("End_Hook", false);
    auto* hook = hook_obj->add_component<game::Emd_StagCutscene>();
    hook->Manager = &s->object();
    hook->thoughts = thoughts;
    hook_obj->set_active(true);
    frames(1);
    EXPECT_FALSE(on(thoughts));
    EXPECT_FALSE(fade_anim->get_bool("FadeOut"));
    // With the frame above, 1.92 s have passed and play is still hidden; 0.2 s more crosses the
    // two-second mark.
    seconds(1.9f);
    EXPECT_FALSE(on(gameplay));
    seconds(0.2f);
    EXPECT_TRUE(on(gameplay) && on(f.controls) && on(f.next_task) && on(f.next));
    EXPECT_FALSE(on(cut_objects));
    EXPECT_TRUE(fade_anim->get_bool("FadeOut"));
    // Switched on again, the hook does nothing more.
    hook_obj->set_active(false);
    // A second run would set FadeOut to false again, as the first one did, so finding it still
    // true shows the hook fires once.
    hook_obj->set_active(true);
    frames(1);
    EXPECT_TRUE(fade_anim->get_bool("FadeOut"));
}

}  // namespace
}  // namespace zd::test
