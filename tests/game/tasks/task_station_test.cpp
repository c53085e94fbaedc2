// The station made in content: prompt or walk-in, its lines in turn, the
// hand-over, and a press that counts once however often it comes.
#include "game/tasks/Task_Station.h"

#include "tasks_fixture.h"

namespace zd::test {
namespace {

using namespace game;

// Drives one station through simulated frames and reads the result from which objects are shown
// and from the kTask count. The fixture wires a two-line station whose prompt, lines and next
// objects start hidden while its task entry, trail and the controls start shown, so each change is
// visible. Tests start it by calling Interact() or by moving a body into its 2 m trigger box, then
// let time pass, since the lines advance with the frames.
class TaskStation : public TasksTest {
  protected:
    TaskStation() {
        controls = ui->controls.try_get();
        st = make_station<Task_Station>("Water_Plants");
        st->InteractButton = prompt;
        st->Controls = controls;
        st->Task = entry;
        st->Trail = trail;
        st->Lines = {line1, line2};
        st->Seconds = {1.0f};  // the second line takes LineSeconds
        st->LineSeconds = 2.0f;
        st->Next = {next_station, next_entry};
    }
    // These initialisers run after TasksTest's constructor has made the world and before the body
    // above, so the station is wired with live objects.
    Object* prompt = thing("Prompt", false);
    Object* entry = thing("Obj_Water", true);
    Object* trail = thing("Trail", true);
    Object* line1 = thing("Line1", false);
    Object* line2 = thing("Line2", false);
    Object* next_station = thing("Next", false);
    Object* next_entry = thing("Obj_Next", false);
    Object* controls = nullptr;
    Task_Station* st = nullptr;
};

TEST_F(TaskStation, PromptRunsTheLinesInTurnThenHandsOverAndCountsTheTask) {
    walk_to(player, {0.2f, 1, 0});
    ASSERT_TRUE(prompt->active_self());
    const int before = key(keys::kTask);
    st->Interact();
    frames(1);
    for (Object* gone : {prompt, entry, trail, controls, st->object().child(0)})
        EXPECT_FALSE(gone->active_self()) << gone->name() << " is still shown while the task runs";
    EXPECT_TRUE(line1->active_self());
    // 55 frames of 0.02 s, which with the one already run puts the station at 1.12 s, past the
    // first line's 1 s.
    seconds(1.1f);
    EXPECT_FALSE(line1->active_self());
    EXPECT_TRUE(line2->active_self());
    EXPECT_FALSE(next_station->active_self());
    // Now 161 frames, or 3.22 s, against 1 + 2 s of lines.
    seconds(2.1f);
    EXPECT_FALSE(line2->active_self());
    EXPECT_TRUE(next_station->active_self());
    EXPECT_TRUE(next_entry->active_self());
    EXPECT_TRUE(ui->TaskComplete.try_get()->active_self()) << "no task-complete screen";
    seconds(3);
    EXPECT_EQ(key(keys::kTask), before + 1);

    // Standing on in the volume offers nothing more.
    walk_to(player, kAway);
    walk_to(player, {0.2f, 1, 0});
    EXPECT_FALSE(prompt->active_self());
}

TEST_F(TaskStation, ADoubleTapOrAPressFromAfarRunsTheTaskOnce) {
    const int before = key(keys::kTask);
    st->object().set_active(false);
    st->Interact();  // a stale prompt pressed before the station is shown
    frames(2);
    EXPECT_FALSE(line1->active_self());
    st->object().set_active(true);
    st->Interact();
    frames(3);
    st->Interact();
    seconds(1.5f);
    EXPECT_TRUE(line2->active_self()) << "a second press started the lines over";
    seconds(6);
    EXPECT_EQ(key(keys::kTask), before + 1);
}

TEST_F(TaskStation, WalkInStartsOnEnteringAndIgnoresOthers) {
    st->walkIn = true;
    st->InteractButton = ObjectRef();
    // Built exactly like the player apart from name and tag, so a refusal can't come from a
    // missing collider or body.
    Object* visitor = make_body("Visitor", "Untagged");
    walk_to(visitor, {0, 1, 0});
    EXPECT_FALSE(line1->active_self());
    walk_to(player, {0, 1, 0});
    EXPECT_TRUE(line1->active_self());
    EXPECT_FALSE(prompt->active_self()) << "a walk-in station shows no prompt";
}

TEST_F(TaskStation, WithAUiManagerItEndsTheChapterOnTheWinScreen) {
    st->Ui_Manager = ObjectRef(&ui->object());
    // With no lines to wait for, three seconds are enough to reach the win screen.
    st->Lines.clear();
    const int before = key(keys::kTask);
    st->Interact();
    seconds(3);
    EXPECT_TRUE(ui->YouWin.try_get()->active_self());
    EXPECT_EQ(key(keys::kTask), before) << "the chapter's end is not a task of its own";
}

}  // namespace
}  // namespace zd::test
