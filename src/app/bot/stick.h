#pragma once
// The on-screen stick a player pushes to walk the body a way in the world:
// the walking controller turns the stick by its camera's heading (the world's
// axes without one), so the wish is turned into the same axes.
#include "engine/core/math.h"

namespace zd {
class Input;
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

// Horizontal (x) and vertical (y) stick values that walk player along dir
// (flattened; need not be of unit length, zero gives zero).
vec2 stick_towards(World& world, Object& player, vec3 dir);
// Where the body should head next on its way from from to goal: the first
// turn of the walking mesh's path not already underfoot, or the goal itself.
vec3 next_waypoint(World& world, vec3 from, vec3 goal);
// Holds the stick there (zero lets it go).
void push_stick(Input& input, vec2 stick);

}  // namespace zd::app::bot
