/*
 * Starts the object's AudioSource, and stays silent when there is none or it is inactive.
 */
#include "game/core/sound_of.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace zd::game {

void play_sound_of(Object& object) {
    AudioSource* s = object.get_component<AudioSource>();
    if (s && s->active_and_enabled()) s->play();
}

}  // namespace zd::game
