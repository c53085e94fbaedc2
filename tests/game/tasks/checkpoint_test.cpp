// The checkpoints: prompts while the player stands in their volume, and what
// each one takes out of play and hands over when pressed.
#include <functional>

#include "engine/anim/cutscene_player.h"
#include "engine/anim/timeline.h"
#include "game/tasks/Final_Checkpoint.h"
#include "game/tasks/Home_Checkpoint.h"
#include "game/tasks/Zoo_Checkpoint.h"
#include "tasks_fixture.h"

namespace zd::test {
namespace {

using namespace game;

// Every prompt station: build it with its prompt at a new object.
struct PromptCase {
    // Doubles as the suffix of the generated test name, so it has to be unique in the table and
    // made of characters gtest accepts.
    const char* name;
    // Returns the base Component, which lets three unrelated station classes share one table.
    std::function<Component*(TasksTest&, Object* prompt)> make;
};

// Each TEST_P below runs once for every row of the table, with a fresh world each time.
class PromptStations : public TasksTest, public ::testing::WithParamInterface<PromptCase> {
  public:
    // Static and public so that the table, which lies outside the class, can take its address. T
    // needs nothing more than an InteractButton field and a type make_station can build.
    template <class T>
    static Component* station(TasksTest& t, Object* prompt) {
        T* s = t.make_station<T>("Station");
        s->InteractButton = prompt;
        return s;
    }
};

TEST_P(PromptStations, PromptFollowsThePlayerInAndOut) {
    Object* prompt = thing("Prompt", false);
    GetParam().make(*this, prompt);
    frames(2);
    EXPECT_FALSE(prompt->active_self());
    // The second round shows that leaving does not use the prompt up: it has to return on
    // re-entry.
    for (int round = 0; round < 2; ++round) {
        walk_to(player, {0.2f, 1, 0});
        EXPECT_TRUE(prompt->active_self()) << "round " << round;
        // Twenty frames without moving check that the prompt does not flicker or time out while
        // the player stays.
        frames(20);
        EXPECT_TRUE(prompt->active_self()) << "staying inside keeps it shown";
        walk_to(player, kAway);
        EXPECT_FALSE(prompt->active_self()) << "round " << round;
    }
}

TEST_P(PromptStations, OtherBodiesAreIgnored) {
    Object* prompt = thing("Prompt", false);
    GetParam().make(*this, prompt);
    Object* stranger = make_body("Visitor", "player");  // case matters
    walk_to(stranger, {0, 1, 0});
    EXPECT_FALSE(prompt->active_self());
    // Switched on by hand, because a prompt that is already hidden could not show whether the
    // stranger's exit hides it.
    prompt->set_active(true);
    walk_to(stranger, kAway);
    EXPECT_TRUE(prompt->active_self()) << "a stranger leaving hides nothing";
}

TEST_P(PromptStations, InactiveStationDoesNotReact) {
    Object* prompt = thing("Prompt", false);
    Component* s = GetParam().make(*this, prompt);
    s->object().set_active(false);
    walk_to(player, {0, 1, 0});
    EXPECT_FALSE(prompt->active_self()) << "waiting for the previous task to show it";
    s->object().set_active(true);
    // The player is already standing inside when the station wakes, so the prompt must appear
    // without another walk in.
    frames(2);
    EXPECT_TRUE(prompt->active_self());
}

// The lambda names the instances by row, giving for example
// Classes/PromptStations.PromptFollowsThePlayerInAndOut/Home.
INSTANTIATE_TEST_SUITE_P(
    Classes, PromptStations,
    ::testing::Values(PromptCase{"Home", &PromptStations::station<Home_Checkpoint>},
                      PromptCase{"Zoo", &PromptStations::station<Zoo_Checkpoint>},
                      PromptCase{"Final", &PromptStations::station<Final_Checkpoint>}),
    [](auto& p) { return std::string(p.param.name); });

TEST_F(TasksTest, GuardedStationIgnoresADestroyedPrompt) {
    Object* prompt = thing("Prompt", false);
    auto* home = make_station<Home_Checkpoint>("Home");
    home->InteractButton = prompt;
    // The station keeps its reference to the dead prompt. Walking in and out must then leave the
    // reference empty and the station active.
    world.destroy(prompt);
    walk_to(player, {0, 1, 0});
    walk_to(player, kAway);
    EXPECT_TRUE(home->InteractButton.empty());
    EXPECT_TRUE(home->object().active_self());
}

// A home station with everything its press hides or shows, each object starting in the opposite
// state to the one expected afterwards.
class HomeCheckpoint : public TasksTest {
  protected:
    HomeCheckpoint() {
        home = make_station<Home_Checkpoint>("HomeCheckpoint");
        // Assigns from the right: the fixture keeps a raw pointer and the station's field gets the
        // same object.
        home->InteractButton = prompt = thing("Prompt", false);
        home->Fading = fading = thing("Fade", false);
        home->Controls = controls = thing("Controls", true);
        home->Task = task = thing("TaskHome", true);
        home->HomeTask = home_tasks = thing("HomeTasks", false);
        home->population = crowd = thing("Crowd", true);
        frames(1);
    }
    Home_Checkpoint* home;
    // The press destroys the prompt, so its raw pointer here must not be used afterwards; the test
    // goes through the station's field instead.
    Object *prompt, *fading, *controls, *task, *home_tasks, *crowd;
};

TEST_F(HomeCheckpoint, PressCompletesTheTaskTwoSecondsLater) {
    walk_to(player, {0, 1, 0});
    // The method is called by name, and the assertion ends the test if that call reports failure.
    ASSERT_TRUE(home->call("Interact_Function"));
    frames(1);
    EXPECT_FALSE(home->InteractButton.try_get()) << "the prompt goes with its press";
    EXPECT_FALSE(crowd->active_self());
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(fading->active_self());
    EXPECT_FALSE(task->active_self());
    EXPECT_TRUE(home->object().active_self()) << "the station stays until the hand-over";

    // One 0.02 s frame and 1.9 s make 1.92 s, still short of the two-second hand-over; the next
    // step reaches 2.04 s.
    seconds(1.9f);
    EXPECT_FALSE(home_tasks->active_self());
    EXPECT_EQ(key(keys::kTask), 0);

    seconds(0.12f);
    EXPECT_TRUE(home_tasks->active_self());
    EXPECT_FALSE(home->object().active_self());
    EXPECT_TRUE(ui->TaskComplete.active_self());
    EXPECT_EQ(world.time_scale(), 0);
    EXPECT_EQ(key(keys::kTask), 1);
    // An absolute count works here, since nothing earlier in the test asks for an ad.
    EXPECT_EQ(ads_requested(), 1);
}

TEST_F(HomeCheckpoint, HandOverWaitsWhilePaused) {
    ASSERT_TRUE(home->call("Interact_Function"));
    seconds(1);
    ui->pause_Button();
    // Far more than the one second still to wait, so a delay that ignored the pause would have
    // ended by now.
    seconds(5);
    EXPECT_FALSE(home_tasks->active_self());
    ui->Resume_Button();
    // One second before the pause and 1.02 s after it make 2.02 s of game time, just past the
    // delay.
    seconds(1.02f);
    EXPECT_TRUE(home_tasks->active_self());
}

// Holds a zoo gate wired to a cutscene, so the tests can watch whether and when playback begins.
class ZooCheckpoint : public TasksTest {
  protected:
    ZooCheckpoint() {
        zoo = make_station<Zoo_Checkpoint>("ZooGate");
        zoo->InteractButton = thing("Prompt", false);
        zoo->Fading = fading = thing("Fade", false);
        zoo->Controls = controls = thing("Controls", true);
        zoo->Task = task = thing("TaskZoo", true);
        zoo->Actors = actors = thing("Actors", true);
        zoo->CutsceneObjects = cut_objects = thing("CutsceneObjects", false);
        Object* director = world.create_object("Director");
        cutscene = director->add_component<CutscenePlayer>();
        auto tl = std::make_shared<Timeline>();
        // Ten seconds keep the cutscene running through the checks, which end about one second
        // after it starts.
        tl->duration = 10;
        cutscene->timeline = tl;
        zoo->FriendsCutscene = cutscene;
        frames(1);
    }
    Zoo_Checkpoint* zoo;
    Object *fading, *controls, *task, *actors, *cut_objects;
    CutscenePlayer* cutscene;
};

TEST_F(ZooCheckpoint, StationGoesAtOnceYetTheCutsceneStartsLater) {
    ASSERT_TRUE(zoo->call("Interact_Function"));
    // Checked with no frame in between: the station must be gone from play by the time the call
    // returns.
    EXPECT_FALSE(zoo->object().active_self());
    EXPECT_FALSE(zoo->object().get_component<BoxCollider>()->enabled());
    EXPECT_FALSE(zoo->object().child(0)->active_self());
    EXPECT_TRUE(zoo->object().child(1)->active_self()) << "only the ground marker goes";
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(fading->active_self());
    EXPECT_FALSE(task->active_self());
    EXPECT_FALSE(actors->active_self());

    seconds(1.9f);
    EXPECT_FALSE(cutscene->is_playing());
    // Reaches 2.02 s. The start arrives although the station's object has been inactive since the
    // press.
    seconds(0.12f);
    EXPECT_TRUE(cut_objects->active_self());
    EXPECT_TRUE(cutscene->is_playing());
    seconds(1);
    EXPECT_EQ(key(keys::kTask), 0) << "the cutscene's end hands over, not the station";
    EXPECT_EQ(world.time_scale(), 1);
    EXPECT_FALSE(controls->active_self());
}

TEST_F(ZooCheckpoint, DestroyedStationDropsTheCutscene) {
    ASSERT_TRUE(zoo->call("Interact_Function"));
    // Being inactive does not stop the delayed start, but destruction must. Three seconds then
    // outlast the two-second delay.
    world.destroy(&zoo->object());
    seconds(3);
    EXPECT_FALSE(cutscene->is_playing());
    EXPECT_FALSE(cut_objects->active_self());
}

TEST_F(TasksTest, FinalCheckpointShowsTheWinScreen) {
    auto* fin = make_station<Final_Checkpoint>("Final");
    Object* prompt = thing("Prompt", false);
    Object* controls = thing("Controls", true);
    Object* task = thing("TaskLast", true);
    Object* fade = thing("Fade", false);
    fin->InteractButton = prompt;
    fin->controls = controls;
    fin->Task = task;
    fin->fadIn = fade;
    // This station reaches the screens through its own reference to the ui's object, so that field
    // must be set before the press.
    fin->Ui_Manager = ObjectRef(&ui->object());
    walk_to(player, {0, 1, 0});
    ASSERT_TRUE(prompt->active_self());

    ASSERT_TRUE(fin->call("Interact_Functions"));
    EXPECT_FALSE(controls->active_self());
    EXPECT_FALSE(task->active_self());
    EXPECT_TRUE(fade->active_self());
    // The station is inactive at once, yet the win screen is still due two seconds after the
    // press.
    EXPECT_FALSE(fin->object().active_self());
    seconds(1.9f);
    EXPECT_FALSE(ui->YouWin.active_self());
    seconds(0.12f);
    EXPECT_TRUE(ui->YouWin.active_self());
    // The win screen freezes the game just as the task-complete screen does, but the task counter
    // must stay at 0.
    EXPECT_EQ(world.time_scale(), 0);
    EXPECT_EQ(key(keys::kTask), 0) << "the chapter's end is a win, not a task";
}

}  // namespace
}  // namespace zd::test
