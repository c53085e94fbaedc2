// Cutscenes and their hand-overs: the opening cutscene into character
// selection, the breakfast cutscene by character, the skippable cutscene,
// a cutscene close and the homeward chapter's opening.
#include <nlohmann/json.hpp>
#include <ostream>
#include <tuple>

#include "engine/ui/ui_image.h"
#include "game/story/Cutscene_Off.h"
#include "game/story/Cutscene_reference.h"
#include "game/story/Eat_Breakfast.h"
#include "game/story/EndTimeline.h"
#include "game/story/End_Cutscene.h"
#include "game/story/End_TimelIne.h"
#include "game/story/Return_Home.h"
#include "game/story/Test_Script.h"
#include "game/story/star_Cutscene.h"
#include "story_fixture.h"

namespace zd::test {
namespace {

using nlohmann::json;

// A cutscene of `length` seconds that switches `hook` (a path under the
// player's root) on at its last frame.
std::shared_ptr<Timeline> ending_in(const std::string& hook, float length) {
    // nlohmann reads a brace list of pairs with string keys as an object. The extra braces around
    // the single track are what make "tracks" an array with one object in it, so another track
    // goes in as a sibling of that inner object.
    json j = {{"duration", length},
              {"tracks", {{{"type", "activation"}, {"path", hook}, {"at_end", "active"}}}}};
    std::string error;
    auto t = Timeline::from_json(j, &error);
    // EXPECT is used here because ASSERT works only in functions returning void. On a parse
    // failure the caller still receives the empty pointer, and the parser's message is in the test
    // output.
    EXPECT_TRUE(t) << error;
    return t;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class Cutscenes : public StoryTest {};

// The expected chain is: the starter plays the director, the 5 s timeline switches EndHook on, and
// the component on EndHook runs the rest. Fade comes on at 5, set and selection swap at 5 + 2 = 7,
// and the fade goes off at 5 + 6 = 11.
TEST_F(Cutscenes, OpeningCutsceneEndsInCharacterSelection) {
    // The chapter is built switched off, so its components can be wired before the chapter becomes
    // active further down.
    Object* chapter = obj("Chapter1", nullptr, false);
    Object* set = obj("Starting_Cutscene", chapter);
    auto* director = obj("Director", set)->add_component<CutscenePlayer>();
    director->timeline = ending_in("EndHook", 5);
    // The hook path is looked up from here. EndHook hangs under the chapter beside the set, so
    // with the set as root the path would not lead to it, and being outside the set it is still
    // active after the set is switched off at 7 s.
    director->root = chapter;
    Object* selection = obj("Character_Select", chapter, false);
    Object* camera = obj("Character_Camera", chapter, false);
    Object* fade = obj("FadeOff", chapter, false);
    // The hook object starts off. Being switched on by the timeline is what sets its component
    // going.
    auto* end = obj("EndHook", chapter, false)->add_component<game::End_Cutscene>();
    end->Starting_Cutscene = set;
    end->Character_Select = selection;
    end->FadeOff = fade;
    end->Character_Camera = camera;
    // The starter is an active child, so it comes alive together with the chapter. Nothing in the
    // test calls play(); the is_playing() check below shows that the starter did.
    obj("Starter", chapter)->add_component<game::star_Cutscene>()->Starting_Scene = director;

    chapter->set_active(true);
    mark();
    frames(1);
    EXPECT_TRUE(director->is_playing());

    // One row is the expected picture at one moment. The camera has no column because it must
    // switch together with the selection.
    struct Step {
        double at;
        bool fade, set, selection;
    };
    // Each change is probed on both sides, so a switch that comes early fails as well as one that
    // comes late. The rows are in time order because a single run passes through all of them.
    for (const Step& s :
         {Step{5 + kJustBefore, false, true, false}, Step{5 + kJustAfter, true, true, false},
          Step{7 + kJustBefore, true, true, false}, Step{7 + kJustAfter, true, false, true},
          Step{11 + kJustBefore, true, false, true}, Step{11 + kJustAfter, false, false, true}}) {
        run_to(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(fade->active_self(), s.fade);
        EXPECT_EQ(set->active_self(), s.set);
        EXPECT_EQ(selection->active_self(), s.selection);
        EXPECT_EQ(camera->active_self(), s.selection);
    }
}

// The breakfast station and the cutscene manager it hands over to, with one
// cutscene set per character; each set's cutscene switches on its own end hook.
class Breakfast : public StoryTest {
  protected:
    // Chapter and station are active from the start, but the station carries no Eat_Breakfast yet.
    // Tests add it with add_station() after choosing the player, since the component reads that
    // choice.
    Breakfast() {
        chapter = obj("Chapter1");
        station = obj("Breakfast_Checkpoint", chapter);
        prompt = obj("InteractButton", chapter, false);
        fadeimage = obj("Fadeimage", chapter, false);
        old_mom = obj("OldMom", chapter);
        new_mom = obj("newMom", chapter, false);
        table_boy = obj("TableBoy", chapter, false);
        table_girl = obj("TableGirl", chapter, false);
        manager_obj = obj("TimelineManager", chapter);
        manager = manager_obj->add_component<game::End_TimelIne>();
        // Each object gets the name of the field it fills, which is what lets get() find it later.
        // The last column is the state before the cutscene, picked so that a required change is
        // visible: trails4 starts off and must end on, task3 the other way round. Only the first
        // row spells out std::tuple, because the element type of the list is deduced from it.
        for (auto [field, name, on] :
             {std::tuple{&game::End_TimelIne::FadeImage, "FadeImage", false},
              {&game::End_TimelIne::Boy, "Boy", false},
              {&game::End_TimelIne::Girl, "Girl", false},
              {&game::End_TimelIne::PlayerCam, "PlayerCam", true},
              {&game::End_TimelIne::Controls, "Controls", true},
              {&game::End_TimelIne::trails4, "trails4", false},
              {&game::End_TimelIne::task3, "task3", true},
              {&game::End_TimelIne::task4, "task4", false},
              {&game::End_TimelIne::Subtitles, "Subtitles", true},
              {&game::End_TimelIne::iphoneImage, "iphoneImage", true}})
            manager->*field = obj(name, chapter, on);
        manager->LastCheckpoint = station;
        // The rows hold the addresses of the manager's fields, so that writing through set and
        // player below fills the manager itself.
        for (auto [set, player, name] :
             {std::tuple{&manager->BoyTimeLineObjects, &manager->Boytimeline, "Boy"},
              {&manager->GirlTimeLineObjects, &manager->Girltimeline, "Girl"}}) {
            // Each set starts off and is the root of its own director. Both can therefore hold a
            // child called EndHook without one cutscene switching on the hook of the other.
            Object* s = obj(std::string(name) + "Set", chapter, false);
            auto* director = obj("Director", s)->add_component<CutscenePlayer>();
            director->root = s;
            director->timeline = ending_in("EndHook", kLength);
            obj("EndHook", s, false)->add_component<game::Test_Script>()->timeLineManager =
                manager_obj;
            *set = s;
            *player = director;
        }
    }

    // The station appears once the previous task hands over.
    game::Eat_Breakfast* add_station() {
        // The station object owns the component. The returned pointer is good until the component
        // is removed, as the table test does between its cases.
        auto* b = station->add_component<game::Eat_Breakfast>();
        b->Boy = table_boy;
        b->Girl = table_girl;
        b->InteractButton = prompt;
        b->OldMom = old_mom;
        b->newMom = new_mom;
        b->Fadeimage = fadeimage;
        b->TimelineManager = manager_obj;
        return b;
    }

    // Finds inactive objects too, and gives null for one that was destroyed; the iphoneImage check
    // relies on that difference. The name must match one given in the constructor, because callers
    // use the result without a null check.
    Object* get(const char* name) { return world.find(std::string("/Chapter1/") + name); }

    // The cutscene's length in seconds. The expected times after the end hook are computed from
    // it, so it can change without touching them.
    static constexpr float kLength = 4;
    Object *chapter{}, *station{}, *prompt{}, *fadeimage{}, *old_mom{}, *new_mom{}, *table_boy{},
        *table_girl{}, *manager_obj{};
    game::End_TimelIne* manager{};
};

// Player 1 is the girl, so the boy is at the table, and for player 2 it is the reverse. With 0 or
// 7 nobody sits there, but Mom is swapped all the same.
TEST_F(Breakfast, TheOtherChildSitsAtTheTable) {
    struct Case {
        int player;
        bool boy, girl;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false},
                          Case{7, false, false}}) {
        SCOPED_TRACE(c.player);
        set_player(c.player);
        // The cases share one world, so each starts by putting back what the one before changed.
        // After player 1 the table boy is still on, for example, and would fail the check for
        // player 2. The station goes off first so that it appears afresh with the new player
        // number.
        station->set_active(false);
        table_boy->set_active(false);
        table_girl->set_active(false);
        old_mom->set_active(true);
        new_mom->set_active(false);
        auto* b = add_station();
        station->set_active(true);
        frames(1);
        EXPECT_EQ(table_boy->active_self(), c.boy);
        EXPECT_EQ(table_girl->active_self(), c.girl);
        EXPECT_FALSE(old_mom->active_self());
        EXPECT_TRUE(new_mom->active_self());
        // Without this the next case would have two Eat_Breakfast components on the same station,
        // both acting when it appears. The frame after it lets the removal take effect.
        station->remove_component(b);
        frames(1);
    }
}

// The player number with the name of the player's own child and of the other one, as they are
// called in the manager's table. GoogleTest finds PrintTo by argument lookup and prints it in
// place of the raw bytes.
struct Version {
    int player;
    const char* child;
    const char* other;
    friend void PrintTo(const Version& v, std::ostream* os) { *os << "Player " << v.player; }
};

// The parameter comes in through WithParamInterface because Breakfast already derives from the
// GoogleTest base class; TestWithParam would bring that base in a second time.
class BreakfastVersion : public Breakfast, public ::testing::WithParamInterface<Version> {};

// Counted from the press: the set is shown at 1.8 s, the cutscene plays from 2.3 to 2.3 + 4 = 6.3,
// the close swaps back to play at 6.3 + 1.8 = 8.1, and the task counts at 6.3 + 5.8 = 12.1.
TEST_P(BreakfastVersion, PlaysTheCharactersCutsceneAndItsEndHookCompletesTheTask) {
    const Version& c = GetParam();
    const bool girl = c.player == 1;
    set_player(c.player);
    get(c.child)->set_active(true);
    auto* b = add_station();
    frames(2);
    // Both directors and both sets are picked up front, so that every later check can ask for the
    // right one to act and for the other to stay untouched.
    CutscenePlayer* mine = (girl ? manager->Girltimeline : manager->Boytimeline).get();
    CutscenePlayer* theirs = (girl ? manager->Boytimeline : manager->Girltimeline).get();
    Object* my_set = (girl ? manager->GirlTimeLineObjects : manager->BoyTimeLineObjects).get();
    Object* their_set = (girl ? manager->BoyTimeLineObjects : manager->GirlTimeLineObjects).get();

    mark();
    b->Interact_button();
    frames(1);
    EXPECT_TRUE(fadeimage->active_self());
    EXPECT_TRUE(b->InteractButton.empty()) << "the prompt is destroyed";
    EXPECT_FALSE(get("task3")->active_self());
    EXPECT_FALSE(get("Controls")->active_self());
    // The press does not take the station away at once; it has to stay active until the swap at
    // 1.8 s.
    EXPECT_TRUE(station->active_self());

    run_to(1.8 + kJustAfter);
    EXPECT_FALSE(station->active_self());
    EXPECT_FALSE(get(c.child)->active_self());
    EXPECT_FALSE(get("PlayerCam")->active_self());
    EXPECT_TRUE(my_set->active_self());
    EXPECT_FALSE(their_set->active_self());
    // The set is shown half a second before its cutscene starts, so at this point the director
    // must be present but idle.
    EXPECT_FALSE(mine->is_playing());

    run_to(2.3 + kJustAfter);
    EXPECT_TRUE(mine->is_playing());
    EXPECT_FALSE(theirs->is_playing());

    // The last frame switches the end hook on; the close starts under a fade.
    const double end = 2.3 + kLength;
    // With a 4 s cutscene this is just before 6.3 s. The fade must still be off here, which proves
    // that it is the last frame that brings it on and not some earlier step.
    run_to(end + kJustBefore);
    EXPECT_FALSE(get("FadeImage")->active_self());
    run_to(end + kJustAfter);
    EXPECT_TRUE(get("FadeImage")->active_self());
    EXPECT_FALSE(get("iphoneImage")->active_self());
    // Exactly one closing sequence: a hook that fired twice would give 2 here and count the task
    // twice later.
    EXPECT_EQ(manager->running_sequences(), 1);

    // Everything comes back in one step under the fade. The task is not counted yet; that follows
    // 4 s later, at end + 5.8.
    run_to(end + 1.8 + kJustAfter);
    EXPECT_TRUE(get("task4")->active_self());
    EXPECT_TRUE(get("trails4")->active_self());
    EXPECT_FALSE(get("Subtitles")->active_self());
    EXPECT_FALSE(my_set->active_self());
    EXPECT_FALSE(mine->is_playing());
    EXPECT_TRUE(get("PlayerCam")->active_self());
    EXPECT_TRUE(get("Controls")->active_self());
    EXPECT_TRUE(get(c.child)->active_self());
    EXPECT_FALSE(get(c.other)->active_self());
    EXPECT_EQ(get("iphoneImage"), nullptr) << "destroyed";
    EXPECT_EQ(tasks_done(), 0);

    run_to(end + 5.8 + kJustBefore);
    EXPECT_EQ(tasks_done(), 0);
    run_to(end + 5.8 + kJustAfter);
    EXPECT_EQ(tasks_done(), 1);
    EXPECT_TRUE(complete->active_self());
    // Finishing a task freezes the world until play is continued, so anything timed after this
    // point would need the time scale set back first.
    EXPECT_EQ(world.time_scale(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByCharacter, BreakfastVersion,
                         ::testing::Values(Version{1, "Girl", "Boy"}, Version{2, "Boy", "Girl"}),
                         [](const auto& param_info) {
                             // Names the cases Girl and Boy instead of 0 and 1. GoogleTest accepts
                             // only letters, digits and underscores here, and the names must
                             // differ within the suite.
                             return std::string(param_info.param.child);
                         });

TEST_F(Breakfast, WithNoCharacterStoredNoCutsceneStartsButThePromptGoes) {
    set_player(0);
    auto* b = add_station();
    frames(2);
    b->Interact_button();
    frames(1);
    EXPECT_TRUE(b->InteractButton.empty());
    EXPECT_EQ(manager->running_sequences(), 0);
    // The wait is there to catch a delayed step. Had a sequence been started after all, the
    // station and task3 would be gone by the end of it.
    frames(300);
    EXPECT_TRUE(station->active_self());
    EXPECT_TRUE(get("task3")->active_self());
}

TEST_F(Breakfast, TheCloseShowsNeitherChildWithoutAChoiceYetStillCompletes) {
    set_player(0);
    frames(1);
    mark();
    // Starts the close by name, without station or cutscene, so times count straight from here:
    // swap at 1.8, task at 5.8. It is an ASSERT because nothing below means anything if the
    // sequence did not start.
    ASSERT_TRUE(manager->start_sequence("TimeLineEnd"));
    run_to(1.8 + kJustAfter);
    EXPECT_FALSE(get("Boy")->active_self());
    EXPECT_FALSE(get("Girl")->active_self());
    EXPECT_TRUE(get("task4")->active_self());
    run_to(5.8 + kJustBefore);
    EXPECT_EQ(tasks_done(), 0);
    run_to(5.8 + kJustAfter);
    EXPECT_EQ(tasks_done(), 1);
}

TEST_F(Breakfast, TheManagerUnfreezesPlayWhenItAppears) {
    // The manager was active from the constructor on. It has to go off for a frame first, so that
    // switching it on counts as appearing while the world is frozen.
    manager_obj->set_active(false);
    frames(1);
    world.set_time_scale(0);
    manager_obj->set_active(true);
    frames(1);
    EXPECT_EQ(world.time_scale(), 1);
}

// The skippable cutscene: its close, by the skip button and by its end hook.
class Skippable : public StoryTest {
  protected:
    Skippable() {
        Object* chapter = obj("Chapter");
        set = obj("CutsceneObjects", chapter);
        director = obj("Director", set)->add_component<CutscenePlayer>();
        director->root = chapter;
        director->timeline = ending_in("EndHook", 1);
        fading = obj("Fading", chapter);
        image = fading->add_component<UiImage>();
        std::string error;
        fade = fading->add_component<Animator>();
        // Loads the controller from the content folder instead of building one in the test, so the
        // state and parameter names checked below must exist in that file.
        fade->controller =
            AnimatorController::from_json(content_file("animators/fade.json"), &error);
        EXPECT_TRUE(fade->controller) << error;
        manager = obj("Manager", chapter)->add_component<game::EndTimeline>();
        manager->CutsceneObjects = set;
        manager->Fading = fading;
        // Each assignment chain fills the manager's field and keeps a plain pointer for the
        // checks.
        manager->GamePlay = gameplay = obj("GamePlay", chapter, false);
        manager->task1 = task1 = obj("task1", chapter, false);
        manager->Subtitles = subtitles = obj("Subtitles", chapter);
        manager->Skip_Button = skip = obj("Skip", chapter);
        manager->Task1Objects = task1_objects = obj("Task1Objects", chapter, false);
        // The hook is given the manager's object, not its component, and starts off until the
        // cutscene's last frame.
        obj("EndHook", chapter, false)->add_component<game::Cutscene_reference>()->Manager =
            &manager->object();
    }

    CutscenePlayer* director{};
    Object *set{}, *fading{}, *gameplay{}, *task1{}, *subtitles{}, *skip{}, *task1_objects{};
    UiImage* image{};
    Animator* fade{};
    game::EndTimeline* manager{};
};

TEST_F(Skippable, SkippingFadesBackToPlayAndTheFirstTaskWithoutCountingATask) {
    director->timeline = ending_in("EndHook", 60);  // far away: only the skip counts here
    director->play();
    frames(2);
    mark();
    manager->Skip();
    frames(1);
    EXPECT_FALSE(skip->active_self());
    // The test never sets anim. The manager has to find the animator on the Fading object by
    // itself.
    EXPECT_EQ(manager->anim.try_get(), fade);
    EXPECT_EQ(fade->current_state(), "Fade In");

    struct Step {
        double at;
        bool set, fade_out, gameplay, image, task_objects;
    };
    // After the skip the cutscene set goes at 2 s and the fade turns round, play returns at 3.5,
    // and at 6.5 the image goes off and the task's objects come on. Subtitles follow the set and
    // task1 follows the gameplay, so neither has a column.
    for (const Step& s : {Step{2 + kJustBefore, true, false, false, true, false},
                          Step{2 + kJustAfter, false, true, false, true, false},
                          Step{3.5 + kJustBefore, false, true, false, true, false},
                          Step{3.5 + kJustAfter, false, true, true, true, false},
                          Step{6.5 + kJustBefore, false, true, true, true, false},
                          Step{6.5 + kJustAfter, false, true, true, false, true}}) {
        run_to(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(set->active_self(), s.set);
        EXPECT_EQ(subtitles->active_self(), s.set);
        EXPECT_EQ(fade->get_bool("FadeOut"), s.fade_out);
        EXPECT_EQ(gameplay->active_self(), s.gameplay);
        EXPECT_EQ(task1->active_self(), s.gameplay);
        EXPECT_EQ(image->enabled(), s.image);
        EXPECT_EQ(task1_objects->active_self(), s.task_objects);
    }
    EXPECT_TRUE(fading->active_self()) << "only its image goes off";
    EXPECT_EQ(tasks_done(), 0);
    EXPECT_EQ(world.time_scale(), 1);
}

// The skip at 0 leaves the 1 s cutscene running, because the set is not switched off until 2 s.
// Its end hook therefore still fires at about 1 s and starts a second close, which ends at about 1
// + 6.5 = 7.5 s.
TEST_F(Skippable, TheEndHookStartsTheSameCloseAlongsideASkip) {
    director->play();
    frames(2);
    mark();
    manager->Skip();
    run_to(0.5);
    EXPECT_EQ(manager->running_sequences(), 1);
    run_to(1.2);  // the cutscene reached its last frame: its hook starts a second run
    EXPECT_EQ(manager->running_sequences(), 2);
    run_to(6.5 + kJustAfter);
    EXPECT_FALSE(image->enabled());
    // Switched off by hand after the first run has shown it. If it is on again at 8 s, only the
    // second run can have done that.
    task1_objects->set_active(false);
    run_to(8);
    EXPECT_TRUE(task1_objects->active_self()) << "the second run repeats the last step";
    EXPECT_EQ(manager->running_sequences(), 0);
}

TEST_F(Cutscenes, CloseReturnsToPlayWithTheChosenGroupAndCompletesOnce) {
    struct Case {
        int player;
        bool boys, girls;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, true, false}, Case{0, false, false},
                          Case{4, false, false}}) {
        SCOPED_TRACE(c.player);
        set_player(c.player);
        // The task completed by the case before left the world frozen, and the 1.5 s wait below
        // needs it running.
        world.set_time_scale(1);
        // The task count goes on growing over the cases, so each one is measured against its own
        // starting value.
        const int before = tasks_done();
        Object* root = obj("Close" + std::to_string(c.player), nullptr, false);
        auto* close = obj("Off", root)->add_component<game::Cutscene_Off>();
        Object* set = obj("CutsceneObjects", root);
        Object* subtitles = obj("subtitles", root);
        close->CutsceneObjects = set;
        close->subtitles = subtitles;
        close->Task2 = obj("Task2", root, false);
        close->Gameplay = obj("Gameplay", root, false);
        close->FadeImage = obj("FadeImage", root, false);
        close->Boys = obj("Boys", root, false);
        close->Girls = obj("Girls", root, false);

        root->set_active(true);
        mark();
        frames(1);
        // The fade comes on with the object itself. Everything else happens in a single step at
        // 1.5 s, including the fade going off again.
        EXPECT_TRUE(close->FadeImage->active_self());
        run_to(1.5 + kJustBefore);
        EXPECT_TRUE(set->active_self());
        EXPECT_EQ(tasks_done(), before);
        run_to(1.5 + kJustAfter);
        EXPECT_FALSE(set->active_self());
        EXPECT_FALSE(subtitles->active_self());
        EXPECT_FALSE(close->FadeImage->active_self());
        EXPECT_TRUE(close->Gameplay->active_self());
        EXPECT_TRUE(close->Task2->active_self());
        EXPECT_EQ(close->Boys->active_self(), c.boys);
        EXPECT_EQ(close->Girls->active_self(), c.girls);
        EXPECT_EQ(tasks_done(), before + 1);

        // Shown again later, it does nothing more.
        world.set_time_scale(1);
        // The time scale is set back first because in a frozen world no second close could show
        // itself. Waiting 3 s then covers twice the 1.5 s that a repeated close would need.
        close->object().set_active(false);
        close->object().set_active(true);
        mark();
        run_to(3);
        EXPECT_EQ(tasks_done(), before + 1);
    }
}

TEST_F(Cutscenes, HomewardOpeningUnfreezesSwapsTheCrowdAndHandsOverTheBike) {
    struct Case {
        int player;
        bool boy_bike, girl_bike;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, true, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.player);
        set_player(c.player);
        const int before = tasks_done();
        Object* root = obj("Chapter4_" + std::to_string(c.player), nullptr, false);
        auto* home = obj("Opening", root)->add_component<game::Return_Home>();
        // Start states are the opposite of what the opening must produce, such as population1 on
        // and population2 off. The bikes start off, so that with player 0 both must still be off
        // at the end.
        for (auto [field, name, on] :
             {std::tuple{&game::Return_Home::Starting_Objects, "Starting_Objects", false},
              {&game::Return_Home::gamePlayObjects, "gamePlayObjects", false},
              {&game::Return_Home::Camera, "Camera", true},
              {&game::Return_Home::BoyBike, "BoyBike", false},
              {&game::Return_Home::girlBike, "girlBike", false},
              {&game::Return_Home::task, "task", false},
              {&game::Return_Home::Fading, "Fading", false},
              {&game::Return_Home::destination, "destination", false},
              {&game::Return_Home::population1, "population1", true},
              {&game::Return_Home::population2, "population2", false}})
            home->*field = obj(name, root, on);

        world.set_time_scale(0);  // the previous chapter's win screen
        root->set_active(true);
        mark();
        frames(1);
        // Time and the crowd change in the first frame, before any of the delayed steps.
        EXPECT_EQ(world.time_scale(), 1);
        EXPECT_TRUE(home->population2->active_self());
        EXPECT_FALSE(home->population1->active_self());

        struct Step {
            double at;
            bool starting, fading, play;
        };
        // Starting objects and destination appear at 0.5 s, the fade at 5 s, and play begins at 7
        // s. That last step brings task and gameplay on, turns the opening's camera off and counts
        // one task.
        for (const Step& s :
             {Step{0.5 + kJustBefore, false, false, false},
              Step{0.5 + kJustAfter, true, false, false}, Step{5 + kJustBefore, true, false, false},
              Step{5 + kJustAfter, true, true, false}, Step{7 + kJustBefore, true, true, false},
              Step{7 + kJustAfter, true, true, true}}) {
            run_to(s.at);
            SCOPED_TRACE(s.at);
            EXPECT_EQ(home->Starting_Objects->active_self(), s.starting);
            EXPECT_EQ(home->destination->active_self(), s.starting);
            EXPECT_EQ(home->Fading->active_self(), s.fading);
            EXPECT_EQ(home->task->active_self(), s.play);
            EXPECT_EQ(home->gamePlayObjects->active_self(), s.play);
            EXPECT_EQ(home->Camera->active_self(), !s.play);
            EXPECT_EQ(tasks_done(), before + (s.play ? 1 : 0));
        }
        // The bikes are looked at once, after the last step, so this pins down who gets which bike
        // but not when.
        EXPECT_EQ(home->BoyBike->active_self(), c.boy_bike);
        EXPECT_EQ(home->girlBike->active_self(), c.girl_bike);
        EXPECT_EQ(world.time_scale(), 0) << "the opening counts as a task";
    }
}

}  // namespace
}  // namespace zd::test
