// The names scenes and prompts use: every field in declaration order, every
// operation and sequence, exactly as the content spells them.
#include "game/tasks/Trail.h"
#include "tasks_fixture.h"

namespace zd::test {
namespace {

struct Contract {
    const char* cls;
    std::vector<std::string> fields, ops, sequences;
};

std::vector<std::string> names_of(const auto& items) {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i.name);
    return out;
}

TEST(TasksRegistration, NamesMatchTheScenes) {
    register_task_classes();
    const std::vector<Contract> contracts = {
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
    for (const Contract& c : contracts) {
        const ClassInfo* info = Registry::global().find(c.cls);
        ASSERT_NE(info, nullptr) << c.cls;
        EXPECT_EQ(names_of(info->fields), c.fields) << c.cls;
        EXPECT_EQ(names_of(info->operations), c.ops) << c.cls;
        EXPECT_EQ(names_of(info->sequences), c.sequences) << c.cls;
    }
    const ClassInfo* trail = Registry::global().find("Trail");
    EXPECT_TRUE(trail->field("Pair")->is_array);
    EXPECT_EQ(trail->field("Pair")->target, "SpriteRenderer");
    EXPECT_EQ(Registry::global().find("Zoo_Checkpoint")->field("FriendsCutscene")->target,
              "CutscenePlayer");
}

// Trail's defaults as a scene without overrides gets them.
TEST(TasksRegistration, TrailDefaults) {
    game::Trail t;
    EXPECT_EQ(t.MainColor, (Colour{1, 1, 1, 1}));
    EXPECT_EQ(t.Alpha, (Colour{0, 0, 0, 0}));
    EXPECT_EQ(t.Speed, 0.5f);
    EXPECT_EQ(t.NextRound, 8);
}

}  // namespace
}  // namespace zd::test
