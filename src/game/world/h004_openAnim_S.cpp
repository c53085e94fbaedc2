/*
 * Moves an object in its parent's space between the pose stored on first activation and an open
 * pose worked out each frame from Type and Direction. Toggling only changes the goal; animOn must
 * be set for anything to move.
 */
#include "game/world/h004_openAnim_S.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"

namespace zd::game {

void h004_openAnim_S::sandAnimOpen() {
    open = !open;
    // The goal flips even when the component is off; only the sound needs it active.
    if (AudioSource* s = object().get_component<AudioSource>(); s && active_and_enabled()) s->play();
}

void h004_openAnim_S::on_first_active() {
    firstPosition = object().local_position();
    firstRotation = object().local_rotation();
}

void h004_openAnim_S::on_frame() {
    if (!animOn) return;
    const float t = 2 * time().delta;
    switch (Type) {
        case enumType::Drawer: move_drawer(t); break;
        case enumType::Door: swing_door(t); break;
        default: animOn = false; break;
    }
}

void h004_openAnim_S::move_drawer(float t) {
    Object& o = object();
    vec3 here = o.local_position();
    if (!open) {
        o.set_local_position(lerp(here, firstPosition, t));
        return;
    }
    const BoxCollider* box = o.get_component<BoxCollider>();
    // Without a box the size is zero, so the open goal equals the closed position along the
    // sliding axis.
    const vec3 size = box ? box->size.get() : vec3(0);
    vec3 target = here;
    switch (Direction) {
        // A depth of 0.6 with drawerRange 1.2 slides 0.5; a larger drawerRange shortens the
        // travel.
        case enumDir::Left: target.z = firstPosition.z + size.z / drawerRange; break;
        case enumDir::Right: target.z = firstPosition.z - size.z / drawerRange; break;
        case enumDir::Middle: target.x = firstPosition.x + size.x / drawerRange; break;
        default: return;
    }
    o.set_local_position(lerp(here, target, t));
}

void h004_openAnim_S::swing_door(float t) {
    Object& o = object();
    quat here = o.local_rotation();
    if (!open) {
        o.set_local_rotation(slerp(here, firstRotation, t));
        return;
    }
    const vec3 a = to_euler_degrees(firstRotation);
    vec3 target;
    switch (Direction) {
        // The range replaces the closed angle: closed at 30 with doorRange 90, it opens to 90, not
        // 120.
        case enumDir::Left: target = {a.x, doorRange, a.z}; break;
        case enumDir::Right: target = {a.x, -doorRange, a.z}; break;
        case enumDir::Middle: target = {a.x, a.y, doorRange}; break;
        default: return;
    }
    o.set_local_rotation(slerp(here, euler_degrees(target), t));
}

}  // namespace zd::game
