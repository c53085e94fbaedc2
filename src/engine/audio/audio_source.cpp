#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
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
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::min_distance)
        .field("maxDistance", &AudioSource::max_distance)
        .field("fade", &AudioSource::fade)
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
    // A restart of a sounding voice keeps its fade; a new one rises from nothing.
    if (!playing_ || releasing_) fade_gain_ = fade > 0 ? 0.0f : 1.0f;
    last_left_ = last_right_ = -1;  // the mixer starts it at its level, not from the last
    playing_ = true;
    paused_ = false;
    releasing_ = false;
    if (AudioMixer* mixer = world().service<AudioMixer>()) {
        mixer->add_voice(*this);
        mixer->started(*this);
    }
    world().trace().emit("sound", {{"path", object().path()}, {"clip", clip->name}});
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    releasing_ = false;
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
    // Only a mixer can fade it: without one (or unheard) it stops at once.
    if (fade > 0 && playing_ && !paused_ && in_mixer_) {
        releasing_ = true;
        return;
    }
    stop();
}

}  // namespace zd
