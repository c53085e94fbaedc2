/*
 * Keeps the playback state of one sound: two flags and a position, which the mixer shares as a
 * friend of the class. Becoming enabled may lead to play(), which rewinds and joins the mixer;
 * becoming disabled leads to stop(), which rewinds too. Only pause() leaves the position alone, so
 * that resume() can go on from it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/trace/log.h"

namespace zd {

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::play_on_awake)
        .field("mute", &AudioSource::mute)
        .enum_field("group", &AudioSource::group, {"Effects", "Music"})
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("Pause", &AudioSource::pause);
}

void AudioSource::play() {
    if (!has_clip()) return;  // a source without a clip is silent by design
    if (!active_and_enabled()) {
        log_warning("audio: " + object().path() + " cannot play while inactive");
        return;
    }
    position_ = 0;
    playing_ = true;
    paused_ = false;
    // A source already in the mixer is not added again, so a replay only rewinds it.
    if (!in_mixer_)
        if (AudioMixer* mixer = world().service<AudioMixer>()) mixer->add_voice(*this);
    world().trace().emit("sound", {{"path", object().path()}, {"clip", clip->name}});
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

void AudioSource::pause() {
    // Pausing a stopped source does nothing.
    if (playing_) paused_ = true;
}

void AudioSource::resume() {
    paused_ = false;
}

void AudioSource::set_volume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::on_enabled() {
    if (play_on_awake) play();
}

void AudioSource::on_disabled() {
    stop();
}

}  // namespace zd
