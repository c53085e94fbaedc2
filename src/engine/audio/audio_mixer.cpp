/*
 * Once a frame, end_frame() turns the real time passed into a number of output frames and asks the
 * output how many it wants. It then mixes that many, or skips them when nobody will hear. Both
 * ways go through run_voices(), which moves each source on and drops those that have ended or
 * vanished. render() and advance() share settle(), so a source loops and ends by the same rule
 * heard or unheard. A source's in_mixer_ flag must match its presence in voices_.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_source.h"
#include "engine/trace/log.h"

namespace zd {

AudioMixer::AudioMixer(std::unique_ptr<AudioOutput> output) {
    set_output(std::move(output));
}

AudioMixer::~AudioMixer() {
    // Sources outlive a replaced mixer; let them join the next one.
    for (auto& v : voices_)
        if (AudioSource* s = v.try_get()) s->in_mixer_ = false;
}

// output_ is never left null, so the other methods use it unchecked. The owed fraction was counted
// at the old output's rate and is dropped.
void AudioMixer::set_output(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    owed_frames_ = 0;
}

void AudioMixer::set_group_volume(AudioGroup group, float volume) {
    float& v = group_volume_[group == AudioGroup::Music ? 1 : 0];
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Setting the same volume every frame therefore logs nothing.
    if (v == volume) return;
    v = volume;
    char line[64];
    std::snprintf(line, sizeof line, "mixer: %s gain %.2f",
                  group == AudioGroup::Music ? "music" : "effects", double(volume));
    log_info(line);
}

float AudioMixer::group_volume(AudioGroup group) const {
    return group_volume_[group == AudioGroup::Music ? 1 : 0];
}

void AudioMixer::add_voice(AudioSource& source) {
    // A source listed twice would be mixed twice and run through its clip at double speed.
    if (source.in_mixer_) return;
    source.in_mixer_ = true;
    voices_.emplace_back(&source);
}

void AudioMixer::render(AudioSource& s, float* out, std::size_t n, double out_rate) {
    if (s.paused_ || !(s.pitch > 0)) return;  // holds its place in silence
    const std::vector<float>& data = s.clip->samples();
    const double len = double(data.size());
    // Clip samples per output frame: a 22050 clip at pitch 1 into 44100 moves 0.5 a frame, so
    // every other frame falls between two samples.
    const double step = double(s.pitch) * s.clip->sample_rate / out_rate;
    const float gain =
        s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * group_volume(s.group) * master_volume;
    double pos = s.position_;
    for (std::size_t i = 0; i < n; ++i) {
        if (pos >= len) {
            if (!s.loop) break;
            pos = std::fmod(pos, len);
        }
        std::size_t i0 = std::size_t(pos);
        double frac = pos - double(i0);
        // The last sample blends into the first when looping, which keeps the seam smooth, and
        // into silence otherwise.
        float a = data[i0];
        float b = i0 + 1 < data.size() ? data[i0 + 1] : (s.loop ? data[0] : 0.0f);
        out[i] += gain * float(a + (b - a) * frac);
        pos += step;
    }
    settle(s, pos, len);
}

// A place past the clip's end wraps round a looping clip and ends any other
// (false, its place left as it was).
bool AudioMixer::settle(AudioSource& s, double pos, double len) {
    if (pos >= len) {
        if (!s.loop) {
            s.playing_ = false;
            return false;
        }
        pos = std::fmod(pos, len);
    }
    s.position_ = pos;
    return true;
}

// render() without the sound: where the source's place ends up after n frames.
void AudioMixer::advance(AudioSource& s, std::size_t n, double out_rate) {
    if (s.paused_ || !(s.pitch > 0)) return;
    // frames() and not samples(), so an unheard clip is never made just to learn its length.
    const double len = double(s.clip->frames());
    const double step = double(s.pitch) * s.clip->sample_rate / out_rate;
    // The first call handles a place already past the end, as render() does before its first
    // sample; only a source still playing then moves on.
    if (settle(s, s.position_, len)) settle(s, s.position_ + step * double(n), len);
}

void AudioMixer::mix(float* out, std::size_t n) {
    std::fill(out, out + n, 0.0f);
    run_voices(out, n);
    // Clamped after the sum: two sources at 0.7 together give 1.4, cut to 1.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::skip(std::size_t n) {
    run_voices(nullptr, n);
}

void AudioMixer::run_voices(float* out, std::size_t n) {
    const double out_rate = output_->sample_rate();
    auto keep = voices_.begin();
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        AudioSource* s = it->try_get();
        if (!s) continue;
        if (s->playing_ && s->has_clip()) {
            if (out)
                render(*s, out, n, out_rate);
            else
                advance(*s, n, out_rate);
        }
        // Tested again because the step above may just have ended the source. Clearing in_mixer_
        // lets add_voice() take it back later.
        if (!s->playing_ || !s->has_clip()) {
            s->stop();
            s->in_mixer_ = false;
            continue;
        }
        *keep++ = *it;
    }
    voices_.erase(keep, voices_.end());
}

void AudioMixer::end_frame(World& world) {
    const double rate = output_->sample_rate();
    double elapsed = world.time().unscaled_delta * rate + owed_frames_;
    auto whole = std::size_t(std::max(0.0, std::floor(elapsed)));
    // At 144 frames a second and 44100 Hz a frame is worth 306.25: 306 are used and 0.25 carried,
    // so every fourth frame gets 307.
    owed_frames_ = elapsed - double(whole);
    // At most one second at a time, however long the last frame took.
    std::size_t n = std::min(output_->frames_wanted(whole), std::size_t(rate));
    if (n == 0) return;
    if (!output_->wants_sound()) {
        skip(n);
        output_->submit(nullptr, n);
        return;
    }
    buffer_.resize(n);
    mix(buffer_.data(), n);
    output_->submit(buffer_.data(), n);
}

}  // namespace zd
