/*
 * Makes the chapter cards pressable to match the stored level: Chapter_Unlocker reads it and
 * unlock opens a card, hiding its lock icon.
 */
#include "game/flow/Chapter_Manager.h"

#include "engine/core/object.h"
#include "game/core/prefs.h"

namespace zd::game {

void Chapter_Manager::describe(ClassBuilder<Chapter_Manager>& c) {
    c.field("chap1", &Chapter_Manager::chap1)
        .field("chap2", &Chapter_Manager::chap2)
        .field("chap3", &Chapter_Manager::chap3)
        .field("chap4", &Chapter_Manager::chap4)
        .op("Chapter_Unlocker", &Chapter_Manager::Chapter_Unlocker);
}

void Chapter_Manager::unlock(const CompRef<Button>& card) {
    Button* b = card.get();
    if (!b) return;
    b->interactable = true;
    if (Object* lock = b->object().child(kLockChild)) lock->set_active(false);
}

// Cards are only opened here, not locked again. With 3 stored, chap2 and chap3 open and chap4
// stays as the scene has it; 0 or 1 opens nothing more.
void Chapter_Manager::Chapter_Unlocker() {
    World& w = world();
    if (read_int(w, keys::kLevel) == 2) unlock(chap2);
    if (read_int(w, keys::kLevel) == 3) {
        unlock(chap2);
        unlock(chap3);
    }
    if (read_int(w, keys::kLevel) == 4) {
        unlock(chap2);
        unlock(chap3);
        unlock(chap4);
    }
}

}  // namespace zd::game
