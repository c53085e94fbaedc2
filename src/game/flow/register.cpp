/*
 * Adds the flow components to the registry, each under its own class name.
 */
#include "game/flow/register.h"

#include "game/flow/Chapter_Manager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/LoadingPercent.h"
#include "game/flow/Loading_Gameplay.h"
#include "game/flow/Main_Loading.h"
#include "game/flow/Main_Menu.h"
#include "game/flow/Splash.h"
#include "game/flow/Testing.h"

namespace zd::game {

// A new flow component needs a line here as well as its own describe, or the registry will not
// know it by name.
void register_game_flow(Registry& r) {
    r.add<Splash>("Splash");
    r.add<Main_Menu>("Main_Menu");
    r.add<Main_Loading>("Main_Loading");
    r.add<Loading_Gameplay>("Loading_Gameplay");
    r.add<LoadScene>("LoadScene");
    r.add<Chapter_Manager>("Chapter_Manager");
    r.add<Testing>("Testing");
    r.add<LoadingPercent>("LoadingPercent");
}

}  // namespace zd::game
