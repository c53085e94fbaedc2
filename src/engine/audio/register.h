#pragma once
#include "engine/core/registry.h"

namespace zd {

// AudioSource. Scene loaders turn "sound" assets into clips with AudioClip::from_json.
void register_audio(Registry& registry);

}  // namespace zd
