#pragma once
// Small steps the story classes share.
#include <string_view>

#include "engine/object/handle.h"
#include "engine/object/math.h"

namespace zd {
class Animator;
class Object;
}  // namespace zd

namespace zd::game::story {

// The animator on the object or, for models that keep it lower down, on its
// first descendant that has one. nullptr (with one warning) for an empty ref.
Animator* animator_of(const ObjectRef& holder);
// Plays a state (kept where it is when it already plays); nothing without an animator.
void play_state(Animator* animator, std::string_view state);

// A copy of a celebration template at a world pose, with no parent. The
// template is expected to end or remove itself.
void spawn_at(const ObjectRef& original, const ObjectRef& where);

// Deferred destruction through a handle; nothing when it is already gone.
void destroy(const ObjectRef& target);

// Turns one object's world rotation to match another's.
void copy_rotation(const ObjectRef& target, const Object& from);

}  // namespace zd::game::story
