/*
 * Works out afresh each frame whether any label from the tenth on is active in the hierarchy, and
 * shows the button to match. An unresolved finder or a disabled door component counts as no such
 * label, so the button hides.
 */
#include "game/world/Door_Shift.h"

#include "engine/core/object.h"
#include "game/world/h004_openDoor_S.h"

namespace zd::game {

namespace {
constexpr std::size_t kPlainLabels = 9;  // 1 to 9 are typed without Fire2
}

void Door_Shift::on_frame() {
    bool past_nine = false;
    if (Object* f = finder.try_get())
        if (auto* doors = f->get_component<h004_openDoor_S>(); doors && doors->active_and_enabled())
            for (std::size_t i = kPlainLabels; i < doors->keyNumbers.size() && !past_nine; ++i)
                if (Object* label = doors->keyNumbers[i].try_get())
                    past_nine = label->active_in_hierarchy();
    Object* b = button.try_get();
    if (b && b->active_self() != past_nine) b->set_active(past_nine);
}

}  // namespace zd::game
