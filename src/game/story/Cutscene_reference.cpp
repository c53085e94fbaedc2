/*
 * Starts the manager's StopCutScene sequence when this object first becomes active, the same one
 * that EndTimeline::Skip starts; without an EndTimeline on Manager nothing happens.
 */
#include "game/story/Cutscene_reference.h"

#include "engine/core/object.h"
#include "game/story/EndTimeline.h"

namespace zd::game {

void Cutscene_reference::describe(ClassBuilder<Cutscene_reference>& c) {
    c.field("Manager", &Cutscene_reference::Manager);
}

void Cutscene_reference::on_first_active() {
    Object* holder = Manager.get();
    if (auto* manager = holder ? holder->get_component<EndTimeline>() : nullptr)
        manager->start_sequence("StopCutScene");
}

}  // namespace zd::game
