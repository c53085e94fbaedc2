/*
 * Starts Start_Gameplay on the manager's Feed_Stags when this object first becomes active, then
 * hides thoughts, which happens even if the manager is missing.
 */
#include "game/story/Emd_StagCutscene.h"

#include "engine/core/object.h"
#include "game/story/Feed_Stags.h"

namespace zd::game {

void Emd_StagCutscene::describe(ClassBuilder<Emd_StagCutscene>& c) {
    c.field("Manager", &Emd_StagCutscene::Manager).field("thoughts", &Emd_StagCutscene::thoughts);
}

void Emd_StagCutscene::on_first_active() {
    Object* holder = Manager.get();
    if (auto* station = holder ? holder->get_component<Feed_Stags>() : nullptr)
        station->start_sequence("Start_Gameplay");
    thoughts.set_active(false);
}

}  // namespace zd::game
