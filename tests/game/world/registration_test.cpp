// The names scenes and messages use, exactly as the content spells them.
#include "common/class_contract.h"
#include "game/world/h004_openAnim_S.h"
#include "ambient_fixture.h"

namespace zd::test {
namespace {

TEST(AmbientRegistration, DoorsAndEffectsMatchTheScenes) {
    // Registration has to come first, since both the contract check and the lookup below read the
    // global registry.
    register_ambient_classes();
    expect_contracts({
        {"h004_openDoor_S", {"allDoor", "keyNumbers", "keyNumberP", "on", "colliderOn"}, {}, {"waitMoveCheck"}},
        {"h004_openAnim_S",
         {"Type", "Direction", "open", "animOn", "drawerRange", "doorRange"},
         {"sandAnimOpen", "sandAnimOn"},
         {}},
        {"h004_findCam", {"Target"}, {}, {}},
        {"TvSystem", {"Tvs"}, {}, {}},
        {"DestroyBlink", {}, {}, {}},
        {"OozeController", {}, {}, {}},
        {"OozeGUI",
         {"buttonPotisionLeft", "buttonPotisionTop", "buttonWidth", "buttonHeight", "cameraHeight",
          "cameraDistance", "action"},
         {},
         {}},
        {"Panel_Switch", {"panels"}, {"Show"}, {}},
    });
    const ClassInfo* mover = Registry::global().find("h004_openAnim_S");
    // The names are compared as ordered vectors, so reordering the enum fails here just as
    // renaming an entry does.
    EXPECT_EQ(mover->field("Type")->enum_names, (std::vector<std::string>{"Drawer", "Door"}));
    EXPECT_EQ(mover->field("Direction")->enum_names, (std::vector<std::string>{"Left", "Right", "Middle"}));
    // A bare instance, attached to no object and never run in a world, shows the defaults a scene
    // gets when it leaves these fields out. Type then starts as Drawer, the first of the enum
    // names.
    game::h004_openAnim_S m;
    EXPECT_EQ(m.drawerRange, 1.2f);
    EXPECT_EQ(m.doorRange, 90.0f);
    EXPECT_EQ(m.Type, game::h004_openAnim_S::enumType::Drawer);
}

}  // namespace
}  // namespace zd::test
