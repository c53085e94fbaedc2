#pragma once
// An animal pen: a floor and four fences round a rectangle centred on its
// object, written as one size (prefab "zoo/pen"). Props and animals are the
// instance's own children:
//
//   {"prefab": "zoo/pen", "name": "Zebras_2", "position": [-90, 0, -250],
//    "components": [{"class": "Pen", "fields": {"size": [24, 16]}}],
//    "children": [{"prefab": "zoo/animals/zebra", "name": "Zebra_1", "position": [2, 0, 1]}]}
//
// The fences are children named Fence_N, Fence_S (along x, at z = +-depth/2),
// Fence_W and Fence_E (along z, at x = -+width/2), the floor "Floor".
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Pen : public Component {
  public:
    vec2 size{36, 20};                              // metres: width along x, depth along z
    Colour floorColour{0.427f, 0.608f, 0.271f, 1};  // #6d9b45

    static void describe(ClassBuilder<Pen>& c);
};

}  // namespace zd::game
