// The names scenes and buttons use: every field in declaration order, every
// operation (button bindings and delayed calls) and sequence, spelled exactly
// as the content spells them, and the types of the fields that are not plain
// object references.
#include <string>
#include <vector>

#include "story_fixture.h"
#include "common/class_contract.h"

namespace zd::test {
namespace {

// Pins down how the story classes are registered, so that a renamed member or a changed field type
// fails here before a scene that relies on it breaks. Both tests fill the registry through
// register_story_classes() first. One then hands a table of names to expect_contracts(), and the
// other looks fields up in Registry::global() and compares kind, target and array flag. The name
// table carries no types, so a field that keeps its name but changes its type is a matter for the
// second test. A deliberate change to a class has to be made in its table row as well.
TEST(StoryRegistration, NamesMatchTheScenes) {
    register_story_classes();
    // Rows read as class name, fields, operations, sequences, and an empty list means the class
    // has none of that sort: Level_1 has nine fields, no operations and the one sequence
    // Imaginations. Spelling and case are part of the contract. End_TimelIne and EndTimeline are
    // two separate classes, and the endbtn of Zoo_Task1 is not the EndBtn of Visit_Stags, so a
    // name must not be tidied here on its own.
    const std::vector<ClassContract> contracts = {
        {"Target",
         {"Offset", "FadeOff", "girl", "boy", "Stars", "Fade_In", "StartFade", "Select",
          "buttonSound", "StarsSound", "pointA", "pointB", "count", "Right_Button", "Left_Button",
          "Character_Select", "Level_1"},
         {"Left", "Right", "Select_Button", "FadeingOff", "Level1"},
         {}},
        {"Level_1",
         {"Boy", "Girl", "imagination1", "imagination2", "Controls", "trails", "Fadeout", "task1",
          "Task1Objects"},
         {},
         {"Imaginations"}},
        {"star_Cutscene", {"Starting_Scene"}, {}, {}},
        {"End_Cutscene",
         {"Starting_Cutscene", "Character_Select", "FadeOff", "Character_Camera"},
         {"Endd_Cutscene", "One", "Two"},
         {}},
        {"End_TimelIne",
         {"FadeImage", "BoyTimeLineObjects", "GirlTimeLineObjects", "Boy", "Girl", "LastCheckpoint",
          "PlayerCam", "Controls", "trails4", "task3", "task4", "Subtitles", "End_Object",
          "iphoneImage", "Boytimeline", "Girltimeline"},
         {},
         {"BoyTimeLine", "GirlTimeLine", "TimeLineEnd"}},
        {"Test_Script", {"timeLineManager"}, {}, {}},
        {"EndTimeline",
         {"CutsceneObjects", "Fading", "GamePlay", "task1", "Subtitles", "Skip_Button",
          "Task1Objects", "anim"},
         {"Skip"},
         {"StopCutScene"}},
        {"Cutscene_reference", {"Manager"}, {}, {}},
        {"Cutscene_Off",
         {"CutsceneObjects", "Task2", "Gameplay", "FadeImage", "Boys", "Girls", "subtitles"},
         {},
         {"End_Cutscene"}},
        {"Return_Home",
         {"Starting_Objects", "gamePlayObjects", "Camera", "BoyBike", "girlBike", "task", "Fading",
          "destination", "population1", "population2"},
         {},
         {"Starting_Scene"}},
        {"Mom_Subtitles",
         {"sub1", "sub2", "sub3", "Controls", "trials1", "trials2", "InteractButton", "task1",
          "Task2", "Checkpoint2", "Second_View", "playerCam", "Mom", "anim", "orignal"},
         {"Interact_Function"},
         {"Moms_Permission"}},
        {"Inform_Mom",
         {"boy", "girl", "sub1", "sub2", "sub3", "sub4", "sub5", "interact_Button", "controls",
          "task3", "task2", "ChangeClothesTask", "trails", "playercam"},
         {"Interaction"},
         {"Inform"}},
        {"Change_Clothes",
         {"InteractButton", "Boy",       "Girl",        "Player_Cam",   "Controls",
          "Second_Camera",  "BoyCloths", "GirlClothes", "Task2",        "trials2",
          "ViewCam",        "playerCam", "boyRend",     "GirlRend",     "Task3",
          "trials3",        "DummyGirl", "DummyBoy",    "DummyBoyRend", "DummyGirlRend",
          "anim",           "rend",      "StarsSound",  "Stars",        "Breakfast_Checkpoint",
          "Clothes"},
         {"Interact_Function", "Change_Clothes_button", "change_clothes", "cameraOff", "BreakFast",
          "Gameplay"},
         {}},
        {"Eat_Breakfast",
         {"Boy", "Girl", "InteractButton", "OldMom", "newMom", "Fadeimage", "TimelineManager"},
         {"Interact_button", "Select_Dummy"},
         {}},
        {"Take_Bike",
         {"InteractButton", "Controls", "UIManager", "fading"},
         {"Interact_button"},
         {}},
        {"Go_To_Sleep",
         {"controls", "task4", "fadimage", "sleepingboy", "sleepinggirl", "interact_button",
          "trails", "gameplay", "the_End", "SleepCam", "sleepImages", "uimanager"},
         {"Interaction"},
         {"Sleep"}},
        {"Visit_Stags",
         {"Task1", "Gameplay", "Task2", "CageCam", "Exit_View", "InteractButton", "Visit_Cheetah",
          "MoreTime", "EndBtn", "ContinueBtn"},
         {"Interact_Function", "More_Time", "Earn_Time", "Exit_View_Function"},
         {}},
        {"Zoo_Task1",
         {"InteractButton", "Gameplay", "cheetah", "Task3", "CageCam", "Exit_View", "Task2",
          "Elephant_Task", "MoreTime", "endbtn", "ContinueBtn"},
         {"Interact_Functions", "More_Time", "Earn_Time", "Exit_View_Function"},
         {}},
        {"Fruit_Shop",
         {"Task4", "Gameplay", "Task5", "InteractButton", "Feed_Animals", "Sub1", "Sub2", "Sub3",
          "Boy", "Girl", "seller", "HandBagBoy", "HandBagGirl", "Stars", "anim"},
         {"Interact_Function"},
         {"Buy_Food", "Take_Food"}},
        {"Feed_Goriila",
         {"Boy", "Girl", "Gorilla", "fruit", "throwPositionBoy", "throwPositionGirl", "controls",
          "interaction_button", "Task5", "Task6", "Stags", "anim"},
         {"Interaction"},
         {"Throw"}},
        {"Feed_Stags",
         {"Boy", "Girl", "fruit", "throwPositionBoy", "throwPositionGirl", "controls",
          "interaction_button", "Task6", "Task7", "Call_Doctor", "Fading", "CutscenObjects",
          "gameplay", "GirlBag", "BoyBag", "anim", "InjuredStag"},
         {"Interaction"},
         {"Throw", "Start_Gameplay"}},
        {"Emd_StagCutscene", {"Manager", "thoughts"}, {}, {}},
    };
    // A class is covered through its row and nothing else, so a new story class stays unchecked
    // until a table like this one names it.
    expect_contracts(contracts);
}

// Checks what sort of value a field holds. The first loop takes single fields that are values,
// components or assets; the second walks eight classes that must hold nothing but object
// references. In a class that mixes both, such as Target, just the listed fields are pinned, so a
// further Button field there needs a row of its own.
TEST(StoryRegistration, FieldsThatAreNotObjectReferences) {
    // Repeated here so that this test also works when it is run alone. When both tests run in one
    // process, registration happens twice and has to bear that.
    register_story_classes();
    // The first two members say where to look, and the others are what the registered field is
    // compared with.
    struct Typed {
        const char* cls;
        const char* field;
        FieldKind kind;
        const char* target;  // component class or asset kind; "" for values
        // Defaults to false so that rows for single values can leave it out; the Clothes row is
        // the one that sets it.
        bool array = false;
    };
    // What target means depends on the kind. For Target.Select it is the component class Button,
    // while for Change_Clothes.Clothes it is the asset kind material, with the last value marking
    // an array of them.
    const Typed typed[] = {
        {"Target", "Offset", FieldKind::Vec3, ""},
        {"Target", "count", FieldKind::Int, ""},
        {"Target", "Select", FieldKind::ComponentRef, "Button"},
        {"Target", "buttonSound", FieldKind::ComponentRef, "AudioSource"},
        {"Target", "StarsSound", FieldKind::ComponentRef, "AudioSource"},
        {"star_Cutscene", "Starting_Scene", FieldKind::ComponentRef, "CutscenePlayer"},
        {"End_TimelIne", "Boytimeline", FieldKind::ComponentRef, "CutscenePlayer"},
        {"End_TimelIne", "Girltimeline", FieldKind::ComponentRef, "CutscenePlayer"},
        {"EndTimeline", "anim", FieldKind::ComponentRef, "Animator"},
        {"Mom_Subtitles", "anim", FieldKind::ComponentRef, "Animator"},
        {"Change_Clothes", "anim", FieldKind::ComponentRef, "Animator"},
        {"Change_Clothes", "rend", FieldKind::ComponentRef, "MeshRenderer"},
        {"Change_Clothes", "StarsSound", FieldKind::ComponentRef, "AudioSource"},
        {"Change_Clothes", "Clothes", FieldKind::Asset, "material", true},
        {"Fruit_Shop", "anim", FieldKind::ComponentRef, "Animator"},
        {"Feed_Goriila", "anim", FieldKind::ComponentRef, "Animator"},
        {"Feed_Stags", "anim", FieldKind::ComponentRef, "Animator"},
        {"Feed_Stags", "InjuredStag", FieldKind::ComponentRef, "CutscenePlayer"},
    };
    for (const Typed& t : typed) {
        // The checks below sit on the same lines for all rows, so the trace adds the row to a
        // failure, for example "Target.Offset".
        SCOPED_TRACE(std::string(t.cls) + "." + t.field);
        // The class lookup is dereferenced at once, so a class named in the table must be
        // registered. The field lookup may give null, which is tested next.
        const FieldInfo* f = Registry::global().find(t.cls)->field(t.field);
        // An assertion and not an expectation, because the comparisons below read through f. A
        // missing field therefore ends the whole test, and later rows and the second loop are not
        // reached.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, t.kind);
        EXPECT_EQ(f->target, t.target);
        // Compared for single references too, so a field that turns into an array fails even when
        // its kind and target stay the same.
        EXPECT_EQ(f->is_array, t.array);
    }
    // Classes whose every field is a plain object reference.
    for (const char* cls : {"Level_1", "Inform_Mom", "Go_To_Sleep", "Eat_Breakfast", "Take_Bike",
                            "Visit_Stags", "Zoo_Task1", "Emd_StagCutscene"})
        for (const FieldInfo& f : Registry::global().find(cls)->fields)
            EXPECT_EQ(f.kind, FieldKind::ObjectRef) << cls << "." << f.name;
}

}  // namespace
}  // namespace zd::test
