/*
 * Makes AudioSource known to the registry under the name "AudioSource".
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_source.h"

namespace zd {

void register_audio(Registry& registry) {
    registry.add<AudioSource>("AudioSource");
}

}  // namespace zd
