/*
 * Turns a Fence's few fields into the JSON of the components that draw it, block the player and
 * cut the walking mesh. describe registers both the fields and expand, which checks the length
 * first and then builds every part from it, centred on the object's origin with the ground at y 0.
 */
#include "game/world/Fence.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/expansion.h"

namespace zd::game {

namespace {

using nlohmann::json;

// Sizes of the fence the zoo was built with: posts 1.4 m, rails at knee and
// hip height; the collider a little lower than the posts' tops, the walking
// mesh's obstacle a little wider than the fence so no agent brushes it.
constexpr float kPostHeight = 1.4f, kPostWidth = 0.16f;
constexpr float kRailHeights[] = {1.15f, 0.6f};
constexpr float kRailThickness = 0.12f, kRailDepth = 0.08f;
constexpr float kColliderHeight = 1.6f, kColliderDepth = 0.3f;
constexpr float kObstacleHeight = 2.0f, kObstacleDepth = 0.4f;
constexpr float kMaxLength = 1000.0f;

json colour(const Colour& c) {
    return {c.r, c.g, c.b, c.a};
}
json box(vec3 position, vec3 scale, const Colour& c) {
    return {{"shape", "box"},
            {"position", {position.x, position.y, position.z}},
            {"scale", {scale.x, scale.y, scale.z}},
            {"colour", colour(c)}};
}

void expand(const Fence& f, json& keys, ExpansionError& error) {
    const float l = f.length;
    // Written as a negated test so that a NaN length is refused too; keys is still untouched at
    // this point.
    if (!(l > 0) || l > kMaxLength) {
        error = {"length", "must be above 0 and at most 1000 metres"};
        return;
    }
    json parts = json::array();
    // Rounds to the nearest whole number of gaps, then spreads the posts evenly: length 6 gives
    // 2.4, so 2 gaps and 3 posts at -3, 0 and 3. The minimum of 1 keeps both end posts on a very
    // short fence and the division by steps valid.
    const int steps = std::max(1, int(std::lround(l / Fence::kPostsApart)));
    for (int i = 0; i <= steps; ++i)
        parts.push_back(box({-l / 2 + l * float(i) / float(steps), kPostHeight / 2, 0},
                            {kPostWidth, kPostHeight, kPostWidth}, f.postColour));
    for (float y : kRailHeights)
        parts.push_back(box({0, y, 0}, {l, kRailThickness, kRailDepth}, f.railColour));
    // Assigning replaces any components entry already in keys. Each centre is half its box's
    // height, so the collider and the obstacle both stand on the ground.
    keys["components"] =
        json::array({{{"class", "MeshRenderer"},
                      {"fields", {{"model", {{"kind", "model"}, {"parts", parts}}}}}},
                     {{"class", "BoxCollider"},
                      {"fields",
                       {{"size", {l, kColliderHeight, kColliderDepth}},
                        {"center", {0, kColliderHeight / 2, 0}}}}},
                     {{"class", "NavSurface"},
                      {"fields",
                       {{"size", {l, kObstacleHeight, kObstacleDepth}},
                        {"center", {0, kObstacleHeight / 2, 0}},
                        {"obstacle", true}}}}});
}

}  // namespace

void Fence::describe(ClassBuilder<Fence>& c) {
    c.field("length", &Fence::length)
        .field("postColour", &Fence::postColour)
        .field("railColour", &Fence::railColour);
    set_expansion("Fence", &expand);
}

}  // namespace zd::game
