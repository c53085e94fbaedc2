/*
 * Adds the two animation components to the given registry under their lookup names.
 */
#include "engine/anim/register.h"

#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"

namespace zd {

void register_anim(Registry& registry) {
    registry.add<Animator>("Animator");
    registry.add<CutscenePlayer>("CutscenePlayer");
}

}  // namespace zd
