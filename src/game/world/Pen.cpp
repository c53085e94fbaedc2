/*
 * Turns a Pen's size and colour into five child objects in JSON: a thin floor box and four objects
 * that each carry a Fence component. describe registers expand, which checks the size, builds the
 * floor itself and has fence build the sides.
 */
#include "game/world/Pen.h"

#include <nlohmann/json.hpp>

#include "engine/scene/expansion.h"

namespace zd::game {

namespace {

using nlohmann::json;

// The floor stops short of the fences so it never shows through their rails,
// and sits just over the ground it covers.
constexpr float kFloorInset = 0.4f, kFloorLift = 0.035f, kFloorThickness = 0.02f;
constexpr float kMaxSide = 1000.0f;

// Here at.y is a position along z. Only the length is passed on, so the Fence's colours keep their
// defaults.
json fence(const char* name, vec2 at, bool along_z, float length) {
    json f = {
        {"name", name},
        {"position", {at.x, 0, at.y}},
        {"components", json::array({{{"class", "Fence"}, {"fields", {{"length", length}}}}})}};
    // A fence runs along its own x axis, so a quarter turn about y lays it along z.
    if (along_z) f["rotation"] = {0, 90, 0};
    return f;
}

void expand(const Pen& p, json& keys, ExpansionError& error) {
    const float w = p.size.x, d = p.size.y;
    // A side must exceed the inset or the floor's scale would be zero or negative; the negated
    // tests also refuse NaN. The message spells out 0.4 and 1000, so it must change with the
    // constants.
    if (!(w > kFloorInset) || !(d > kFloorInset) || w > kMaxSide || d > kMaxSide) {
        error = {"size", "must be above 0.4 and at most 1000 metres each way"};
        return;
    }
    const Colour& c = p.floorColour;
    json floor = {
        {"name", "Floor"},
        {"position", {0, kFloorLift, 0}},
        {"components",
         json::array(
             {{{"class", "MeshRenderer"},
               {"fields",
                {{"model",
                  {{"kind", "model"},
                   {"parts",
                    json::array({{{"shape", "box"},
                                  {"scale", {w - kFloorInset, kFloorThickness, d - kFloorInset}},
                                  {"colour", {c.r, c.g, c.b, c.a}}}})}}}}}}})}};
    // A size of 36 by 20 gives fences 36 long at z 10 and -10, fences 20 long at x -18 and 18, and
    // a floor of 35.6 by 19.6.
    keys["children"] = json::array(
        {floor, fence("Fence_N", {0, d / 2}, false, w), fence("Fence_S", {0, -d / 2}, false, w),
         fence("Fence_W", {-w / 2, 0}, true, d), fence("Fence_E", {w / 2, 0}, true, d)});
}

}  // namespace

void Pen::describe(ClassBuilder<Pen>& c) {
    c.field("size", &Pen::size).field("floorColour", &Pen::floorColour);
    set_expansion("Pen", &expand);
}

}  // namespace zd::game
