// The injured stag: calling the doctor, the doctor and the friends stopping
// at their arrival points, the cure station waiting for the doctor, the cure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/class_contract.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/object.h"
#include "engine/trace/log.h"
#include "game/rides/MoveOnPathScript.h"
#include "game/rides/register.h"
#include "game/story/Call_Doctor.h"
#include "game/story/Cure_Stag.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/register.h"
#include "game/tasks/tasks_fixture.h"

namespace zd::test {
namespace {

// Plays the stag's story in a small world: a child walks into a station's trigger, a timed
// sequence of subtitles or scenes runs, and the doctor or the friends are sent off or stopped.
// Each test builds only the objects it needs, assigns them to the story component's fields, runs a
// frame and then steps game time to just past each expected change. Results are read from which
// objects are active, from the walkers' route followers and animator bools, and from the stored
// task count. Classes are registered once per process, before any object is made.
void register_all() {
    static bool done = [] {
        register_task_classes();
        game::register_game_story(Registry::global());
        game::register_game_rides(Registry::global());
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

TEST(DoctorRegistration, NamesMatchTheScenes) {
    register_all();
    // Stop_Docotr and stop_Doctor2 have the same fields. The names are compared as strings, so a
    // spelling changed on one side alone fails here.
    const std::vector<std::string> stop = {"anim", "doctor", "reached"};
    expect_contracts({
        {"Call_Doctor",
         {"Boy", "Girl", "controls", "Task8", "Task7", "sub1", "sub2", "doctor", "Doctor_Checkpoint", "subtitles", "anim"},
         {},
         {"Tell_Doctor"}},
        {"Call_Doctor2",
         {"Boy", "Girl", "controls", "Task11", "Task12", "sub1", "sub2", "sub3", "doctor", "Doctor_Checkpoint", "anim"},
         {},
         {"Tell_Doctor"}},
        {"Stop_Docotr", stop, {}, {}},
        {"stop_Doctor2", stop, {}, {}},
        {"Cure_Stag",
         {"controls", "interaction_button", "Task8", "Task9", "Fading", "gameplay", "Doctor_Checkpoint", "Wait_panel",
          "CureAnimation", "Stag", "FakeDoctor", "Cube", "stars", "doctor", "trainTask", "CureStagCheckpoint", "anim"},
         {"Interaction"},
         {"Cure"}},
        {"Stop_Friends", {"anim", "boy", "girl", "reached1"}, {}, {}},
        {"Stop_Friend1", {"anim", "boy", "girl", "reached2"}, {}, {}},
        {"stag_test", {"anim", "count"}, {"test"}, {}},
        {"Crocodile_Task",
         {"controls", "interaction_button", "Task10", "Task11", "Fading", "gameplay", "Checkpoint1", "Checkpoint2",
          "Wait_panel", "CutsceneObjects", "TaskObjects", "Take_Selfies", "subtitles", "selfieButton", "CrocCutscene"},
         {"Interaction", "Ending", "One", "Two"},
         {"Start_Cutscene"}},
        {"Ending_timeline", {"manager"}, {}, {}},
        {"TakeScreenshot", {"capture", "Selfie_Task", "fading", "task11", "UiManager"}, {"TakeAShot"}, {"CaptureIt"}},
        {"ScreenshotPreview", {"canvas", "files", "whichScreenShotIsShown"}, {"NextPicture", "PreviousPicture"}, {}},
    });
}

// A walker: an animator with the story's bools and an "Idle" state, and a
// route follower (switched off until the story sends it).
class Doctor : public TasksTest {
  protected:
    // Instance is static, so each test points it at its own fixture's screens.
    Doctor() {
        register_all();
        game::Ui_Manager::Instance = ui;
    }
    Object* walker(const std::string& name, const std::string& tag) {
        Object* o = make_body(name, tag);
        // The bools are read directly by the tests, and "Idle" has to exist for the check on
        // current_state after the doctor arrives. No transitions are listed between the two
        // states.
        nlohmann::json j = {{"kind", "animator"},
                            {"parameters",
                             {{{"name", "iswalking"}, {"type", "bool"}},
                              {{"name", "reached"}, {"type", "bool"}},
                              {{"name", "standup"}, {"type", "bool"}}}},
                            {"states", {{{"name", "Walk"}, {"clip", {{"length", 1.0}}}},
                                        {{"name", "Idle"}, {"clip", {{"length", 1.0}}}}}}};
        std::string error;
        auto* a = o->add_component<Animator>();
        a->controller = AnimatorController::from_json(j, &error);
        EXPECT_TRUE(a->controller) << error;
        o->add_component<game::MoveOnPathScript>()->set_enabled(false);
        return o;
    }
    // A walker counts as walking while its route follower is enabled. walker() creates it
    // disabled, so a test that needs a walker under way enables it first.
    static bool walking(Object* o) { return o->get_component<game::MoveOnPathScript>()->enabled(); }
    static Animator* animator(Object* o) { return o->get_component<Animator>(); }
    // Goes in and straight out again, so a sequence started this way has to run on without the
    // body staying in the trigger.
    void visit(Object* body, vec3 where) {
        walk_to(body, where, 1);
        walk_to(body, kAway, 1);
    }
    bool on(Object* o) const { return o->active_self(); }
};

TEST_F(Doctor, TellingTheDoctorSendsHimOffAndCompletesTheTask) {
    store->set_int(keys::kPlayer, 2);
    auto* call = make_station<game::Call_Doctor>("Call", {0, 1, 0});
    // Turns the station away from the default direction, so the facing check below cannot pass for
    // a boy who was moved but not turned.
    call->object().set_rotation(glm::angleAxis(glm::radians(90.0f), vec3(0, 1, 0)));
    Object* doctor = walker("Doctor", "Doctor");
    Object *boy = thing("Boy", true), *task7 = thing("Task7", true), *task8 = thing("Task8", false);
    Object *sub1 = thing("Sub1", false), *sub2 = thing("Sub2", false), *subs = thing("Subtitles", true);
    Object *point = thing("Doctor_Checkpoint", false), *controls = thing("Controls", true);
    call->Boy = boy, call->Task7 = task7, call->Task8 = task8, call->sub1 = sub1, call->sub2 = sub2;
    call->subtitles = subs, call->doctor = doctor, call->Doctor_Checkpoint = point, call->controls = controls;
    frames(1);
    // Read before the visit because the checks compare against the starting count, not a fixed
    // number.
    const int tasks = key(keys::kTask);
    visit(player, {0, 1, 0});
    EXPECT_FALSE(on(controls) || on(task7));
    EXPECT_EQ(boy->position(), call->object().position());
    // The dot product of two unit vectors is the cosine of the angle between them; above 0.999
    // means within about 2.6 degrees.
    EXPECT_GT(glm::dot(boy->forward(), call->object().forward()), 0.999f);
    // The steps add up from the end of the visit: the first subtitle shows at 1.5 s, the second at
    // 5 s, and by 8.5 s the doctor is on his way.
    seconds(1.5f);
    EXPECT_TRUE(on(sub1));
    seconds(3.5f);
    EXPECT_TRUE(on(sub2) && !on(sub1));
    EXPECT_FALSE(walking(doctor));
    seconds(3.5f);
    EXPECT_TRUE(walking(doctor));
    EXPECT_TRUE(animator(doctor)->get_bool("iswalking"));
    EXPECT_TRUE(on(point) && on(task8));
    // This call leaves the controls off at its end, unlike Call_Doctor2 below, which gives them
    // back.
    EXPECT_FALSE(on(subs) || on(controls));
    EXPECT_EQ(key(keys::kTask), tasks + 1);
}

TEST_F(Doctor, AnUnknownChildEndsTheCallWithoutAHandOver) {
    store->set_int(keys::kPlayer, 3);
    auto* call = make_station<game::Call_Doctor>("Call", {0, 1, 0});
    Object *controls = thing("Controls", true), *task8 = thing("Task8", false);
    call->controls = controls, call->Task8 = task8;
    frames(1);
    const int tasks = key(keys::kTask);
    visit(player, {0, 1, 0});
    // Longer than the 8.5 s in which the normal call is over, so a late hand-over would still be
    // seen.
    seconds(10);
    EXPECT_FALSE(on(controls) || on(task8));
    // The collider is switched off for an unknown child too, so walking in again cannot restart
    // the call.
    EXPECT_FALSE(call->object().get_component<BoxCollider>()->enabled());
    EXPECT_EQ(key(keys::kTask), tasks);
}

TEST_F(Doctor, TheLongCallMovesTheBoyWhoeverPlaysAndGivesTheControlsBack) {
    store->set_int(keys::kPlayer, 1);
    auto* call = make_station<game::Call_Doctor2>("Call2", {3, 1, 0});
    Object *boy = thing("Boy", true), *girl = thing("Girl", true), *controls = thing("Controls", true);
    Object *sub3 = thing("Sub3", false), *task12 = thing("Task12", false);
    Object* doctor = walker("Doctor", "Doctor");
    call->Boy = boy, call->Girl = girl, call->controls = controls, call->sub3 = sub3, call->Task12 = task12;
    // sub1, sub2, Task11 and Doctor_Checkpoint are left unassigned, so the call also has to get
    // through its steps with those references empty.
    call->doctor = doctor;
    frames(1);
    visit(player, {3, 1, 0});
    EXPECT_EQ(boy->position(), vec3(3, 1, 0));
    // The player is child 1 and still the boy is the one moved; the girl stays at the origin.
    EXPECT_EQ(girl->position(), vec3(0));
    // The third subtitle makes this call longer: it is showing at 8.6 s and gone by 12.1 s, when
    // the task, the controls and the doctor's walk have followed.
    seconds(8.6f);
    EXPECT_TRUE(on(sub3));
    seconds(3.5f);
    EXPECT_FALSE(on(sub3));
    EXPECT_TRUE(on(task12) && on(controls) && walking(doctor));
}

TEST_F(Doctor, TheCureWaitsForTheDoctorThenPlaysAndOpensTheTrain) {
    store->set_int(keys::kPlayer, 1);
    auto* cure = make_station<game::Cure_Stag>("Cure", {0, 1, 0});
    Object* point = world.create_object("Doctor_Checkpoint");
    point->set_position({10, 1, 0});
    auto* box = point->add_component<BoxCollider>();
    // A real trigger, 2 units wide and 10 units from the cure, so the doctor's arrival comes from
    // his body entering it and not from a flag set by hand.
    box->isTrigger = true, box->size = vec3(2);
    auto* stop = point->add_component<game::Stop_Docotr>();
    Object* doctor = walker("Doctor", "Doctor");
    stop->doctor = doctor;
    Object *task8 = thing("Task8", true), *task9 = thing("Task9", false), *wait_panel = thing("Wait", false);
    Object *prompt = thing("Prompt", false), *gameplay = thing("Gameplay", true), *scene = thing("CureScene", false);
    Object *train = thing("Train_Task", false), *group = thing("CureGroup", true), *cube = thing("Cube", true);
    Object* stars = thing("Stars", false);
    Object* stag = walker("Stag", "Untagged");
    cure->Task8 = task8, cure->Task9 = task9, cure->Wait_panel = wait_panel, cure->interaction_button = prompt;
    cure->gameplay = gameplay, cure->CureAnimation = scene, cure->trainTask = train;
    cure->CureStagCheckpoint = group, cure->Cube = cube, cure->stars = stars, cure->Stag = stag;
    cure->Doctor_Checkpoint = point, cure->doctor = doctor;
    frames(1);

    // In before the doctor: the wait panel over the objective.
    walk_to(player, {0, 1, 0});
    EXPECT_TRUE(on(wait_panel));
    EXPECT_FALSE(on(task8) || on(prompt));
    // He arrives while the child stays: the prompt, without leaving.
    doctor->get_component<game::MoveOnPathScript>()->set_enabled(true);
    walk_to(doctor, {10, 1, 0});
    // Arriving does four things at once: it sets the flag the cure waits for, disables the route
    // follower, clears "iswalking" and puts the animator in "Idle".
    EXPECT_TRUE(stop->reached);
    EXPECT_FALSE(walking(doctor));
    EXPECT_FALSE(animator(doctor)->get_bool("iswalking"));
    EXPECT_EQ(animator(doctor)->current_state(), "Idle");
    // The child is already inside, so no new entry happens; the cure has to notice the flag while
    // frames go by.
    frames(2);
    EXPECT_TRUE(on(prompt));
    EXPECT_FALSE(on(wait_panel) || on(task8));
    // Out and in again: gone, then the prompt again.
    walk_to(player, kAway);
    EXPECT_FALSE(on(prompt) || on(wait_panel));
    walk_to(player, {0, 1, 0});
    EXPECT_TRUE(on(prompt));

    const int tasks = key(keys::kTask);
    // Matches the beginning of the name so that a copy with a longer name counts too: 1 is the
    // original alone, 2 is the original and its copy.
    auto sparkles = [&] {
        int n = 0;
        world.for_each_object([&](Object& o) { n += o.name().starts_with("Stars"); });
        return n;
    };
    cure->Interaction();
    // Times from Interaction add up to 2.1, 11.1, 12.1, 16.9 and 17.1 s. The last two stand close
    // on either side of the moment the task is counted, so a shift of a fraction of a second in
    // the sequence fails the test.
    seconds(2.1f);
    EXPECT_FALSE(on(gameplay) || on(doctor));
    EXPECT_TRUE(on(scene));
    seconds(9.0f);
    EXPECT_TRUE(animator(stag)->get_bool("standup"));
    EXPECT_EQ(sparkles(), 1);
    seconds(1.0f);
    EXPECT_EQ(sparkles(), 2);  // a copy at the cube
    seconds(4.8f);
    EXPECT_EQ(key(keys::kTask), tasks);
    seconds(0.2f);
    EXPECT_EQ(key(keys::kTask), tasks + 1);
    // The cure scene stays on after gameplay returns, while the checkpoint group and the doctor
    // are gone.
    EXPECT_TRUE(on(gameplay) && on(task9) && on(train) && on(scene));
    EXPECT_FALSE(on(group) || on(doctor));
}

TEST_F(Doctor, FriendsSetTheirFlagsWhoeverPlaysButStopOnlyForAKnownChild) {
    struct Case {
        int player;
        // Player 1 stops only the girl and player 2 only the boy. For player 3 both walk on,
        // though reached1 is set all the same.
        bool girl_stops, boy_stops;
    } cases[] = {{1, true, false}, {2, false, true}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Player " + std::to_string(c.player));
        store->set_int(keys::kPlayer, c.player);
        Object* point = world.create_object("Friends_Point");
        point->set_position({0, 1, 20});
        auto* box = point->add_component<BoxCollider>();
        box->isTrigger = true, box->size = vec3(2);
        auto* stop = point->add_component<game::Stop_Friends>();
        Object *girl = walker("Friend_Of_Girl", "Untagged"), *boy = walker("Friend_Of_Boy", "Untagged");
        // Both start out walking, so a stop shows as a follower that has been switched off.
        for (Object* w : {girl, boy}) w->get_component<game::MoveOnPathScript>()->set_enabled(true);
        stop->girl = girl, stop->boy = boy;
        Object* child = make_body("Child", "Child1");
        Object* other = make_body("Other", "Child2");
        frames(1);
        // The body tagged "Child2" goes first and must not set the flag; only the one tagged
        // "Child1" does.
        visit(other, {0, 1, 20});
        EXPECT_FALSE(stop->reached1);
        visit(child, {0, 1, 20});
        EXPECT_TRUE(stop->reached1);
        EXPECT_EQ(!walking(girl), c.girl_stops);
        EXPECT_EQ(!walking(boy), c.boy_stops);
        EXPECT_EQ(animator(girl)->get_bool("reached"), c.girl_stops);
        // The next case builds at the same point, so the old trigger and bodies are destroyed and
        // a frame is run first.
        for (Object* o : {point, girl, boy, child, other}) o->destroy();
        frames(1);
    }
}

TEST(StagTest, AlternatesForwardsAndBackwards) {
    register_all();
    World world;
    Object* o = world.create_object("Stag");
    auto* t = o->add_component<game::stag_test>();
    std::vector<std::string> lines;
    int sink = add_log_sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    set_log_echo(false);
    t->test();
    t->test();
    t->test();
    // A count outside the alternating pair logs nothing, so four calls leave three lines.
    t->count = 5;
    t->test();
    // The sink writes into the local vector, so it is removed before the test ends.
    remove_log_sink(sink);
    set_log_echo(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"2", "1", "2"}));
}

}  // namespace
}  // namespace zd::test
