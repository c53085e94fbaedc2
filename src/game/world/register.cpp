/*
 * Binds the world's classes to the text names they are looked up by, filling whichever registry
 * the caller passes in.
 */
#include "game/world/register.h"

#include "game/world/Animal_Calls.h"
#include "game/world/Bike_Sounds.h"
#include "game/world/Footsteps.h"
#include "game/world/Camera_Follow.h"
#include "game/world/CustomPopulateScript.h"
#include "game/world/DestroyBlink.h"
#include "game/world/Door_Shift.h"
#include "game/world/Fence.h"
#include "game/world/FigureLook.h"
#include "game/world/OozeController.h"
#include "game/world/OozeGUI.h"
#include "game/world/Panel_Switch.h"
#include "game/world/Pen.h"
#include "game/world/Pointer.h"
#include "game/world/Population_Manager.h"
#include "game/world/RandomMaterial.h"
#include "game/world/RandomMotion.h"
#include "game/world/TvSystem.h"
#include "game/world/h004_findCam.h"
#include "game/world/h004_openAnim_S.h"
#include "game/world/h004_openDoor_S.h"
#include "game/world/Story_Light.h"

namespace zd::game {

// The string, not the C++ type, is the lookup key: Registry::find("Door_Shift") takes the name as
// text. Renaming a class in C++ therefore leaves its key alone, while editing a string changes
// what lookups must ask for.
void register_game_world(Registry& registry) {
    registry.add<Population_Manager>("Population_Manager");
    registry.add<CustomPopulateScript>("CustomPopulateScript");
    registry.add<Camera_Follow>("Camera_Follow");
    registry.add<Pointer>("Pointer");
    // These three work together: the finder toggles door and drawer parts, the door tests look for
    // that toggle in the trace as h004_openAnim_S.sandAnimOpen, and the finder's label template
    // carries an h004_findCam.
    registry.add<h004_openDoor_S>("h004_openDoor_S");
    registry.add<h004_openAnim_S>("h004_openAnim_S");
    registry.add<h004_findCam>("h004_findCam");
    registry.add<Door_Shift>("Door_Shift");
    registry.add<TvSystem>("TvSystem");
    registry.add<DestroyBlink>("DestroyBlink");
    registry.add<OozeController>("OozeController");
    registry.add<OozeGUI>("OozeGUI");
    registry.add<Panel_Switch>("Panel_Switch");
    registry.add<RandomMotion>("RandomMotion");
    registry.add<Fence>("Fence");
    registry.add<Pen>("Pen");
    registry.add<RandomMaterial>("RandomMaterial");
    registry.add<FigureLook>("FigureLook");
    registry.add<Story_Light>("Story_Light");
    registry.add<Animal_Calls>("Animal_Calls");
    registry.add<Footsteps>("Footsteps");
    // A further class needs both its header above and a line here, since including the header
    // registers nothing.
    registry.add<Bike_Sounds>("Bike_Sounds");
}

}  // namespace zd::game
