// The names scenes and buttons use: every field in declaration order, every
// operation and sequence, exactly as the content spells them.
#include "screens_fixture.h"
#include "common/class_contract.h"

namespace zd::test {
namespace {

// Compares a table of expected names with what the registry holds for five screen classes, so that
// a renamed field, operation or sequence fails here. Registration has to come first, since the
// comparison reads the global registry.
TEST(ScreensRegistration, NamesMatchTheScenes) {
    register_screen_classes();
    // A row is the class name, then its fields, operations and sequences. An empty list states
    // that the class is expected to have none of that kind.
    const std::vector<ClassContract> contracts = {
        {"Level_Manager",
         {"Chapter1", "Chapter2", "Chapter3", "Chapter4", "city"},
         {"Start_Chap1", "Start_Chap2", "Start_Chap3", "Start_Chap4"},
         {}},
        {"Ui_Manager",
         {"levelfailed", "PauseMenu", "Exit_Menu", "Tasks", "YouWin", "Loading", "TaskComplete",
          "controls", "manager"},
         {"StopGame", "ContinueGame", "pause_Button", "Resume_Button", "Restart_Button",
          "Exit_Button", "No_Button", "Yes_Button", "Chap1_Next_Button", "Chap2_Next_Button",
          "Chap3_Next_Button", "Chap4_Next_Button"},
         {"LevelFailed", "LevelPassed"}},
        {"Timer",
         {"Ui_manager", "islevelfailed", "timerLabel", "time", "minutes", "seconds", "time2"},
         {},
         {}},
        {"Actors_Manager", {"Girls", "Boys"}, {}, {}},
        {"Alternate_Pause", {"controls"}, {"Pause", "Resume"}, {}},
    };
    expect_contracts(contracts);
    // The table holds names alone, so the type behind a reference field is checked separately.
    EXPECT_EQ(Registry::global().find("Timer")->field("timerLabel")->target, "Text");
}

}  // namespace
}  // namespace zd::test
