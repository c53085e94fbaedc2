#pragma once
// What the two feeding stations share: closing the station down and putting
// the chosen child at the throwing spot.
#include "engine/anim/animator.h"
#include "engine/core/handle.h"

namespace zd {
class Component;
}

namespace zd::game::feeding {

// Controls hidden, prompt destroyed (and hidden at once, as destruction waits
// for the frame's end), objective entry hidden, trigger off, ground marker and
// second child hidden.
void close_down(Component& station, const ObjectRef& controls, const ObjectRef& prompt,
                const ObjectRef& task);

// The child the player chose ("Player" 1 = girl, 2 = boy) moves to the
// station's pose and plays "Throw"; anim keeps its animator. Returns the
// matching throw position, or nullptr for any other "Player" value (no
// throw, no hand-over).
const ObjectRef* place_thrower(Component& station, const ObjectRef& boy, const ObjectRef& girl,
                               const ObjectRef& throw_boy, const ObjectRef& throw_girl,
                               CompRef<Animator>& anim);

// The thrown food is created from the template at the throw position.
void throw_food(const ObjectRef& fruit, const ObjectRef& throw_position);

inline constexpr float kThrowWindUp = 0.8f;

}  // namespace zd::game::feeding
