#pragma once
// The grown-ups' settings as the game uses them, read from the settings store
// where they are kept (keys in game/core/keys.h). Every reader goes through
// here, so that a chapter built later honours them without knowing the keys.
#include <cstdint>

#include "engine/core/world.h"

namespace zd::game {

// Volumes in percent, 0..100; 100 until a grown-up changes them.
std::int32_t music_volume(World& world);
std::int32_t effects_volume(World& world);
// keys::kTextNormal, kTextLarge or kTextExtraLarge; anything else reads normal.
std::int32_t subtitle_size(World& world);
// How much larger subtitles, objectives and prompts are drawn at a size.
float subtitle_scale(std::int32_t size);
// Camera glides and shakes become cuts.
bool reduce_motion(World& world);

// Hands the stored volumes to the mixer (at start and after every change).
void apply_volumes(World& world);

}  // namespace zd::game
