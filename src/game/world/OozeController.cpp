/*
 * Finds the Animator on its own object at first activation, then each frame turns key presses into
 * animator bools and copies the two axes across. Without an animator or an input service the frame
 * does nothing.
 */
#include "game/world/OozeController.h"

#include "engine/core/object.h"
#include "engine/input/input.h"

namespace zd::game {

void OozeController::on_first_active() { animator = object().get_component<Animator>(); }

void OozeController::on_frame() {
    Animator* anim = animator.try_get();
    const Input* in = world().service<Input>();
    if (!anim || !in) return;
    const float h = in->axis("Horizontal");
    const float v = in->axis("Vertical");
    struct Key {
        const char* key;
        const char* param;
        bool OozeController::*flag;
    };
    // Each row ties a key to its animator bool and member flag, so a new key needs only a row here
    // and its flag.
    static constexpr Key kKeys[] = {
        {"1", "Attack1", &OozeController::attack1},     {"2", "Attack2", &OozeController::attack2},
        {"3", "Attack3", &OozeController::attack3},     {"4", "TakeDamage", &OozeController::takeDamage},
        {"5", "Dead", &OozeController::dead},
    };
    for (const Key& k : kKeys)
        if (in->key_pressed(k.key)) {
            anim->set_bool(k.param, true);
            this->*k.flag = true;
        }
    anim->set_float("h", h);
    anim->set_float("v", v);
}

}  // namespace zd::game
