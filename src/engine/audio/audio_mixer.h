#pragma once
// Mixes every playing AudioSource into the output, on the main thread at the
// end of each frame: volume, mute, pitch (by resampling the clip to the
// output's rate) and looping. Sound follows real time, so it keeps playing
// while the time scale is 0. Only the output's ring is shared with the device
// thread; the mixer never waits for it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/object/handle.h"
#include "engine/object/world.h"

namespace zd {

class AudioSource;
enum class AudioGroup : std::int32_t;

class AudioMixer : public Service {
  public:
    // No output means a NullAudioOutput at 44100 Hz.
    explicit AudioMixer(std::unique_ptr<AudioOutput> output = nullptr);
    ~AudioMixer() override;

    void set_output(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }
    int sample_rate() const { return output_->sample_rate(); }

    float master_volume = 1;

    // The volume (0..1) of every source of a group, on top of its own. A
    // change is logged ("mixer: music gain 0.40"), so runs show what they hear.
    void set_group_volume(AudioGroup group, float volume);
    float group_volume(AudioGroup group) const;

    // Called by AudioSource::play.
    void add_voice(AudioSource& source);
    // Sources the mixer is following (playing or paused).
    std::size_t voice_count() const { return voices_.size(); }

    // Renders n frames of every playing source into out (overwriting it) and
    // advances them. Sources that end or vanish are dropped.
    void mix(float* out, std::size_t n);
    // The same for an output that wants no sound: sources move on n frames,
    // end and are dropped as mix() would have them.
    void skip(std::size_t n);

    void end_frame(World& world) override;

  private:
    void render(AudioSource& s, float* out, std::size_t n, double out_rate);
    void advance(AudioSource& s, std::size_t n, double out_rate);
    static bool settle(AudioSource& s, double pos, double len);
    // Renders (or, with out null, advances) every voice and drops the finished ones.
    void run_voices(float* out, std::size_t n);

    std::unique_ptr<AudioOutput> output_;
    std::vector<CompRef<AudioSource>> voices_;
    float group_volume_[2] = {1, 1};
    std::vector<float> buffer_;
    double owed_frames_ = 0;  // fraction of a frame carried between frames
};

}  // namespace zd
