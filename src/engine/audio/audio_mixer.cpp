#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

int group_index(AudioGroup g) {
    return g == AudioGroup::Music ? 1 : 0;
}

// How far one side may lean: the far ear still hears a fifth of a source
// beside the listener, as a room's walls would give it back.
constexpr float kPanWidth = 0.8f;

}  // namespace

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
    float& v = group_volume_[group_index(group)];
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (v == volume) return;
    v = volume;
    char line[64];
    std::snprintf(line, sizeof line, "mixer: %s gain %.2f",
                  group == AudioGroup::Music ? "music" : "effects", double(volume));
    log_info(line);
}

float AudioMixer::group_volume(AudioGroup group) const {
    return group_volume_[group_index(group)];
}

void AudioMixer::set_muted(bool muted) {
    if (muted_ == muted) return;
    muted_ = muted;
    log_info(muted ? "mixer: muted" : "mixer: unmuted");
}

void AudioMixer::set_listener(vec3 position, vec3 right) {
    fixed_listener_ = true;
    listener_pos_ = position;
    float len = glm::length(right);
    listener_right_ = len > 1e-6f ? right / len : vec3(1, 0, 0);
}

const std::vector<float>& AudioMixer::bus(AudioGroup group) const {
    return bus_[group_index(group)];
}

void AudioMixer::play_one_shot(const std::shared_ptr<AudioClip>& clip, AudioGroup group,
                               float volume) {
    if (!clip || clip->frames() == 0) return;
    one_shots_.push_back({clip, group, std::clamp(volume, 0.0f, 1.0f), 0});
}

void AudioMixer::add_voice(AudioSource& source) {
    // A source listed twice would be mixed twice and run through its clip at double speed.
    if (source.in_mixer_) return;
    source.in_mixer_ = true;
    voices_.emplace_back(&source);
}

namespace {
bool place_music(const AudioSource& s) {
    return s.group == AudioGroup::Music && s.loop && s.fade > 0;
}
}  // namespace

void AudioMixer::started(AudioSource& source) {
    if (!place_music(source)) return;
    for (auto& v : voices_) {
        AudioSource* s = v.try_get();
        if (s && s != &source && place_music(*s) && s->playing_) s->releasing_ = true;
    }
}

float AudioMixer::group_gain(AudioGroup group) const {
    if (muted_) return 0;
    float g = group_volume(group) * master_volume;
    return group == AudioGroup::Music ? g * duck_ : g;
}

AudioMixer::Gains AudioMixer::target_gains(const AudioSource& s) const {
    if (s.mute) return {};
    float g = std::clamp(s.volume, 0.0f, 1.0f) * group_gain(s.group) * s.fade_gain_;
    if (!s.spatial) return {g, g};
    vec3 to = s.object().position() - listener_pos_;
    float d = glm::length(to);
    float near = std::max(s.min_distance, 0.01f);
    float far = std::max(s.max_distance, near + 0.01f);
    // Inverse distance past the near radius, tapered to nothing at the far one.
    float att = d <= near ? 1.0f : near / d;
    att *= std::clamp((far - d) / (far - near), 0.0f, 1.0f);
    float pan =
        d > 1e-4f ? kPanWidth * std::clamp(glm::dot(to, listener_right_) / d, -1.0f, 1.0f) : 0.0f;
    g *= att;
    return {g * (1 - std::max(0.0f, pan)), g * (1 - std::max(0.0f, -pan))};
}

void AudioMixer::render(AudioSource& s, float* out, std::size_t n, double out_rate, Gains to) {
    if (s.paused_ || !(s.pitch > 0)) return;  // holds its place in silence
    const std::vector<float>& data = s.clip->samples();
    const double len = double(data.size());
    const double step = double(s.pitch) * s.clip->sample_rate / out_rate;
    // A voice that just started sounds at once; one that goes on ramps.
    Gains from = s.last_left_ < 0 ? to : Gains{s.last_left_, s.last_right_};
    s.last_left_ = to.left;
    s.last_right_ = to.right;
    float* bus = keep_buses_ ? bus_[group_index(s.group)].data() : nullptr;
    const float dl = (to.left - from.left) / float(n), dr = (to.right - from.right) / float(n);
    double pos = s.position_;
    for (std::size_t i = 0; i < n; ++i) {
        if (pos >= len) {
            if (!s.loop) break;
            pos = std::fmod(pos, len);
        }
        std::size_t i0 = std::size_t(pos);
        double frac = pos - double(i0);
        float a = data[i0];
        float b = i0 + 1 < data.size() ? data[i0 + 1] : (s.loop ? data[0] : 0.0f);
        float v = float(a + (b - a) * frac);
        float l = (from.left + dl * float(i)) * v, r = (from.right + dr * float(i)) * v;
        out[2 * i] += l;
        out[2 * i + 1] += r;
        if (bus) bus[i] += 0.5f * (l + r);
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

bool AudioMixer::step_fade(AudioSource& s, std::size_t n, double out_rate) {
    const float dt = float(double(n) / out_rate);
    if (s.releasing_) {
        s.fade_gain_ = s.fade > 0 ? std::max(0.0f, s.fade_gain_ - dt / s.fade) : 0.0f;
        if (s.fade_gain_ <= 0) {
            s.stop();
            return false;
        }
    } else if (s.fade_gain_ < 1) {
        s.fade_gain_ = s.fade > 0 ? std::min(1.0f, s.fade_gain_ + dt / s.fade) : 1.0f;
    }
    return true;
}

void AudioMixer::mix(float* out, std::size_t n) {
    std::fill(out, out + 2 * n, 0.0f);
    if (keep_buses_)
        for (auto& b : bus_) b.assign(n, 0.0f);
    run_voices(out, n);
    run_one_shots(out, n);
    limit(out, n);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        if (std::fabs(out[i]) > 1.0f) ++clipped_;
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

// Many voices at their loudest at once (a fanfare over the music beside a
// calling animal) would pass full scale: the whole mix goes down by what it
// takes, at once, and comes back up slowly, so nothing is clipped and no
// level jumps upwards.
void AudioMixer::limit(float* out, std::size_t n) {
    float peak = 0;
    for (std::size_t i = 0; i < 2 * n; ++i) peak = std::max(peak, std::fabs(out[i]));
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    float from = limit_gain_, to;
    if (need < limit_gain_) {
        from = to = need;
    } else {
        float back = 1 - std::exp(-float(double(n) / output_->sample_rate()) / kLimitRelease);
        to = std::min(need, limit_gain_ + (1 - limit_gain_) * back);
        if (to > 0.999f && need >= 1) to = 1;  // back all the way
    }
    limit_gain_ = to;
    if (from >= 1 && to >= 1) return;
    limited_ += n;
    const float step = (to - from) / float(n);
    for (std::size_t i = 0; i < n; ++i) {
        float g = from + step * float(i);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
}

void AudioMixer::skip(std::size_t n) {
    run_voices(nullptr, n);
    run_one_shots(nullptr, n);
}

void AudioMixer::run_voices(float* out, std::size_t n) {
    const double out_rate = output_->sample_rate();
    heard_.clear();
    heard_count_ = 0;
    // Drop what ended or vanished, and move the fades on.
    auto keep = voices_.begin();
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        AudioSource* s = it->try_get();
        if (!s) continue;
        if (!s->playing_ || !s->has_clip() || !step_fade(*s, n, out_rate)) {
            s->stop();
            s->in_mixer_ = false;
            continue;
        }
        *keep++ = *it;
    }
    voices_.erase(keep, voices_.end());

    if (!out) {
        for (auto& v : voices_) advance(*v.try_get(), n, out_rate);
    } else {
        // The music always, then the loudest, up to the cap; the others wait in silence.
        ranked_.clear();
        targets_.resize(voices_.size());
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            AudioSource& s = *voices_[i].try_get();
            targets_[i] = target_gains(s);
            ranked_.push_back(
                {i, std::max(targets_[i].left, targets_[i].right), s.group == AudioGroup::Music});
        }
        std::stable_sort(ranked_.begin(), ranked_.end(), [](const Ranked& a, const Ranked& b) {
            if (a.music != b.music) return a.music;
            return a.loudness > b.loudness;
        });
        for (std::size_t r = 0; r < ranked_.size(); ++r) {
            AudioSource& s = *voices_[ranked_[r].index].try_get();
            bool silent = ranked_[r].loudness <= 0 || s.paused_;
            if (r < max_voices && !silent) {
                render(s, out, n, out_rate, targets_[ranked_[r].index]);
                heard_.push_back({s.clip.get(), s.group, ranked_[r].loudness});
                ++heard_count_;
            } else {
                advance(s, n, out_rate);
                s.last_left_ = s.last_right_ = 0;  // comes back rising
            }
        }
    }
    for (auto& v : voices_) {
        AudioSource* s = v.try_get();
        if (!s->playing_) {
            s->stop();
            s->in_mixer_ = false;
        }
    }
    std::erase_if(voices_, [](CompRef<AudioSource>& v) { return !v.try_get()->in_mixer_; });
}

void AudioMixer::run_one_shots(float* out, std::size_t n) {
    const double out_rate = output_->sample_rate();
    for (OneShot& o : one_shots_) {
        const double step = double(o.clip->sample_rate) / out_rate;
        const double len = double(o.clip->frames());
        if (out) {
            const std::vector<float>& data = o.clip->samples();
            const float g = o.volume * group_gain(o.group);
            float* bus = keep_buses_ ? bus_[group_index(o.group)].data() : nullptr;
            double pos = o.position;
            for (std::size_t i = 0; i < n && pos < len; ++i, pos += step) {
                std::size_t i0 = std::size_t(pos);
                float a = data[i0], b = i0 + 1 < data.size() ? data[i0 + 1] : 0.0f;
                float v = g * float(a + (b - a) * (pos - double(i0)));
                out[2 * i] += v;
                out[2 * i + 1] += v;
                if (bus) bus[i] += v;
            }
            if (g > 0) heard_.push_back({o.clip.get(), o.group, g});
        }
        o.position += step * double(n);
    }
    std::erase_if(one_shots_,
                  [](const OneShot& o) { return o.position >= double(o.clip->frames()); });
}

void AudioMixer::update_listener(World& world) {
    if (fixed_listener_) return;
    if (Camera* cam = active_camera(world)) {
        listener_pos_ = cam->object().position();
        listener_right_ = cam->object().right();
    }
}

void AudioMixer::end_frame(World& world) {
    const double rate = output_->sample_rate();
    // The duck follows the subtitles in real time, as the sound does.
    const float dt = float(std::max(0.0, double(world.time().unscaled_delta)));
    // A full-screen ad or the consent form over the game (World::held) ducks it too.
    if (world.held()) duck_asked_ = true;
    const float duck_to = duck_asked_ ? kDuckGain : 1.0f;
    duck_asked_ = false;
    const float duck_step = dt * (1 - kDuckGain) / kDuckSeconds;
    duck_ = duck_ < duck_to ? std::min(duck_to, duck_ + duck_step)
                            : std::max(duck_to, duck_ - duck_step);

    // Heard or not, the listener moves with the camera: sources that only
    // sound near it (the animals) decide the same way in every run.
    update_listener(world);
    double elapsed = world.time().unscaled_delta * rate + owed_frames_;
    auto whole = std::size_t(std::max(0.0, std::floor(elapsed)));
    owed_frames_ = elapsed - double(whole);
    std::size_t n = std::min(output_->frames_wanted(whole), std::size_t(rate));
    if (n == 0) return;
    if (!output_->wants_sound()) {
        skip(n);
        output_->submit(nullptr, n);
        return;
    }
    buffer_.resize(2 * n);
    mix(buffer_.data(), n);
    output_->submit(buffer_.data(), n);
}

}  // namespace zd
