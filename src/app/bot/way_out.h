#pragma once
// The way out for a body pushing on without getting anywhere: in the house
// that is a shut door, which only a tap on its number opens.
#include "engine/core/math.h"

namespace zd {
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

inline constexpr float kLookAhead = 0.8f;  // metres

// In the house a shut door stands in the way as a wall would (the walking
// mesh runs through doorways): the number label of the door or drawer part
// right ahead of body, going dir, when the finder has labelled it; a tap on
// it opens the door. Null when what stops the body is no labelled part.
Object* door_label_ahead(World& world, Object& body, vec3 dir);

}  // namespace zd::app::bot
