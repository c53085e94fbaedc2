#pragma once
#include "engine/core/registry.h"

namespace zd {

// Registers Animator and CutscenePlayer. Their assets come from
// AnimatorController::from_json and Timeline::from_json; a scene loader plugs
// them in with register_anim_assets() (engine/anim/anim_assets.h).
void register_anim(Registry& registry);

}  // namespace zd
