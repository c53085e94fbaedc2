#pragma once
// The layering rule of the game's content (content/README.md, "Sorting
// layers"), checked by `zooday validate`: every in-game screen and more-time
// panel must draw above every fade panel of its own chapter, or a fade left
// dark would hide it while its buttons still took presses.
#include "engine/scene/content_error.h"
#include "engine/scene/scene_plan.h"

namespace zd::app {

void check_screen_layers(const ScenePlan& plan, ContentErrors& errors);

}  // namespace zd::app
