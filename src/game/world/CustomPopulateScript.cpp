/*
 * Polls the input service each frame and passes a release of Space on to the generator; with no
 * generator set, it logs a hint at first activation and ignores the key.
 */
#include "game/world/CustomPopulateScript.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/trace/log.h"

namespace zd::game {

void CustomPopulateScript::on_first_active() {
    if (!populationGen.try_get()) log_info("Your need to fill in Population Gen slot in CustomPopulateScript!");
}

void CustomPopulateScript::on_frame() {
    auto* input = world().service<Input>();
    if (!input || !input->key_released("Space")) return;
    if (CrowdGenerator* gen = populationGen.try_get()) gen->regenerate();
}

}  // namespace zd::game
