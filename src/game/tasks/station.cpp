#include "game/tasks/station.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/screens/Ui_Manager.h"

namespace zd::game::station {

bool is_player_body(const Collider& body) {
    return body.object().compare_tag(kPlayerTag);
}

void prompt_stay(const Collider& body, const ObjectRef& prompt) {
    if (is_player_body(body)) prompt.set_active(true);
}

void prompt_exit(const Collider& body, const ObjectRef& prompt) {
    if (is_player_body(body)) prompt.set_active(false);
}

void guarded_stay(const Collider& body, const ObjectRef& prompt) {
    if (!is_player_body(body)) return;
    if (Object* p = prompt.try_get()) p->set_active(true);
}

void guarded_exit(const Collider& body, const ObjectRef& prompt) {
    if (!is_player_body(body)) return;
    if (Object* p = prompt.try_get()) p->set_active(false);
}

void gated_stay(const Collider& body, Gate gate, const ObjectRef& task, const ObjectRef& wait_panel,
                const ObjectRef& prompt) {
    if (!is_player_body(body)) return;
    switch (gate) {
        // Only this case touches task, and neither Ready nor gated_exit switches it back on.
        case Gate::Waiting:
            task.set_active(false);
            wait_panel.set_active(true);
            break;
        case Gate::Ready:
            wait_panel.set_active(false);
            prompt.set_active(true);
            break;
        case Gate::Undecided:
            break;
    }
}

// Hides both panels without asking for the gate, so it works whichever of them the last stay had
// shown.
void gated_exit(const Collider& body, const ObjectRef& wait_panel, const ObjectRef& prompt) {
    if (!is_player_body(body)) return;
    wait_panel.set_active(false);
    prompt.set_active(false);
}

void disable_trigger(Object& station) {
    BoxCollider* chosen = nullptr;
    // Picks the first trigger box, or the first box of any kind if none is a trigger. With boxes
    // solid, trigger, trigger, the solid one is taken first, the second replaces it, and the third
    // is passed over because a trigger is already held.
    for (BoxCollider* box : station.get_components<BoxCollider>())
        if (!chosen || (box->isTrigger && !chosen->isTrigger)) chosen = box;
    if (chosen) chosen->set_enabled(false);
}

void hide_ground_marker(Object& station) {
    if (Object* marker = station.child(0)) marker->set_active(false);
    // A trail that leads to a station is of no use once its task is done, and
    // some stations stay in the scene after it (the feeding ones).
    if (Object* trail = station.find_child(kTrailName)) trail->set_active(false);
    // The beacon floats a child's height over the ring: left up during the
    // talk that follows, it hangs on the heads of whoever stands there.
    if (Object* beacon = station.find_child(kBeaconName)) beacon->set_active(false);
}

void hide_markers(Object& station) {
    hide_ground_marker(station);
    if (Object* second = station.child(1)) second->set_active(false);
}

void complete_task() {
    Ui_Manager::complete_task();
}

bool pass_level(const ObjectRef& ui_holder) {
    return Ui_Manager::start_on(ui_holder, "LevelPassed");
}

bool fail_level(const ObjectRef& ui_holder) {
    return Ui_Manager::start_on(ui_holder, "LevelFailed");
}

}  // namespace zd::game::station
