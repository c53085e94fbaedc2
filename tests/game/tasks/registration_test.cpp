// The names scenes and prompts use: every field in declaration order, every
// operation and sequence, exactly as the content spells them.
#include "game/tasks/Trail.h"
#include "tasks_fixture.h"
#include "common/class_contract.h"

namespace zd::test {
namespace {

// Checks the registered task classes against the names that content refers to, then the values a
// bare Trail starts with. Registration comes first because the lookups read the global registry,
// and its last step resolves the class names that reference fields such as Pair point at. A
// renamed or reordered field has to be changed here and in the content together.
TEST(TasksRegistration, NamesMatchTheScenes) {
    register_task_classes();
    const std::vector<ClassContract> contracts = {
        {"Home_Checkpoint",
         {"InteractButton", "Fading", "Controls", "Task", "HomeTask", "gameplay", "population"},
         {"Interact_Function", "Home_Tasks"},
         {}},
        {"Zoo_Checkpoint",
         {"InteractButton", "Fading", "Controls", "Task", "Actors", "CutsceneObjects",
          "FriendsCutscene"},
         {"Interact_Function", "Cutscene_On"},
         {}},
        {"Final_Checkpoint",
         {"Task", "controls", "fadIn", "InteractButton", "Ui_Manager"},
         {"Interact_Functions"},
         {}},
        {"Final_Task",
         {"Cyclegameplay", "fadeimage", "boy", "girl", "task2", "taskobjects"},
         {},
         {}},
        {"Water_Detection", {"Manager1", "Manager2"}, {}, {}},
        {"Collider_Script", {"population1", "population2"}, {}, {}},
        {"Look_Inside", {"Look_Inside_Button"}, {}, {}},
        {"Trail",
         {"Pair", "MainColor", "Alpha", "Speed", "NextRound"},
         {},
         {"AnimationAlpha", "AnimationColor"}},
    };
    expect_contracts(contracts);
    const ClassInfo* trail = Registry::global().find("Trail");
    EXPECT_TRUE(trail->field("Pair")->is_array);
    EXPECT_EQ(trail->field("Pair")->target, "SpriteRenderer");
    EXPECT_EQ(Registry::global().find("Zoo_Checkpoint")->field("FriendsCutscene")->target,
              "CutscenePlayer");
}

// Trail's defaults as a scene without overrides gets them.
TEST(TasksRegistration, TrailDefaults) {
    // No world or scene is involved, so these values come from the class itself. The trail tests
    // build on them: white and clear are the two colours a row is read by, 0.5 s is the step
    // between pieces, and the piece at index 8 starts the next wave.
    game::Trail t;
    EXPECT_EQ(t.MainColor, (Colour{1, 1, 1, 1}));
    EXPECT_EQ(t.Alpha, (Colour{0, 0, 0, 0}));
    EXPECT_EQ(t.Speed, 0.5f);
    EXPECT_EQ(t.NextRound, 8);
}

}  // namespace
}  // namespace zd::test
