#include "game/story/story_util.h"

#include "engine/anim/animator.h"
#include "engine/object/object.h"
#include "engine/object/world.h"

namespace zd::game::story {

Animator* animator_of(const ObjectRef& holder) {
    Object* o = holder.get();
    return o ? o->get_component_in_children<Animator>(true) : nullptr;
}

void play_state(Animator* animator, std::string_view state) {
    if (animator) animator->play(state);
}

void spawn_at(const ObjectRef& original, const ObjectRef& where) {
    Object* tmpl = original.get();
    Object* at = where.get();
    if (!tmpl || !at) return;
    at->world().instantiate(*tmpl, nullptr, at->position(), at->rotation());
}

void destroy(const ObjectRef& target) {
    if (Object* o = target.get()) o->destroy();
}

void copy_rotation(const ObjectRef& target, const Object& from) {
    if (Object* o = target.get()) o->set_rotation(from.rotation());
}

}  // namespace zd::game::story
