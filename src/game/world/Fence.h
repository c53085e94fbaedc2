#pragma once
// A zoo fence of posts and two rails along its object's x axis, centred on it.
// Its length is written once: the model, the collider that stops the player
// and the obstacle that cuts the walking mesh are all made from it when the
// scene is compiled (prefab "zoo/fence"):
//
//   {"prefab": "zoo/fence", "name": "Fence_W", "position": [-18, 0, 0], "rotation": [0, 90, 0],
//    "components": [{"class": "Fence", "fields": {"length": 20}}]}
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Fence : public Component {
  public:
    float length = 10.0f;                          // metres, end post to end post
    Colour postColour{0.478f, 0.310f, 0.165f, 1};  // #7a4f2a
    Colour railColour{0.627f, 0.412f, 0.227f, 1};  // #a0693a

    static void describe(ClassBuilder<Fence>& c);

    // Posts stand about this far apart, evenly, with one at each end.
    static constexpr float kPostsApart = 2.5f;
};

}  // namespace zd::game
