#pragma once
// Mixes every playing AudioSource into the output, on the main thread at the
// end of each frame: volume, mute, pitch (by resampling the clip to the
// output's rate), looping, fades, distance and side from the listener (the
// active camera), the music ducked under subtitles, and a cap on the voices
// heard at once. Sound follows real time, so it keeps playing while the time
// scale is 0. Only the output's ring is shared with the device thread; the
// mixer never waits for it.
//
// The mix is stereo, interleaved left and right. Each voice's two gains are
// ramped across the frame from the last frame's, so a moving source, a fade
// or a voice coming back from the cap never steps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace zd {

class AudioClip;
class AudioSource;
enum class AudioGroup : std::int32_t;

class AudioMixer : public Service {
  public:
    // More voices than this at once are heard as noise, not as the scene:
    // the quietest of the rest wait in silence (still moving through their clips).
    static constexpr std::size_t kDefaultMaxVoices = 14;
    // The music's level while a subtitle line shows, and how fast it moves there and back.
    static constexpr float kDuckGain = 0.35f;
    static constexpr float kDuckSeconds = 0.25f;

    // No output means a NullAudioOutput at 44100 Hz.
    explicit AudioMixer(std::unique_ptr<AudioOutput> output = nullptr);
    ~AudioMixer() override;

    void set_output(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }
    int sample_rate() const { return output_->sample_rate(); }

    float master_volume = 1;
    std::size_t max_voices = kDefaultMaxVoices;

    // The volume (0..1) of every source of a group, on top of its own. A
    // change is logged ("mixer: music gain 0.40"), so runs show what they hear.
    void set_group_volume(AudioGroup group, float volume);
    float group_volume(AudioGroup group) const;
    // Silences everything (every group, every one-shot) until unmuted; logged.
    void set_muted(bool muted);
    bool muted() const { return muted_; }

    // Asked for each frame a subtitle line shows: the music gives way to it.
    void duck_this_frame() { duck_asked_ = true; }
    float duck_gain() const { return duck_; }

    // Where the listener stands. Each frame takes the active camera's place,
    // unless a listener is set by hand (tests, tools).
    void set_listener(vec3 position, vec3 right);
    void follow_camera() { fixed_listener_ = false; }
    vec3 listener_position() const { return listener_pos_; }

    // A sound with no object of its own (a button's click): plays once at
    // the middle in its group. The caller tells the event stream.
    void play_one_shot(const std::shared_ptr<AudioClip>& clip, AudioGroup group, float volume);

    // Called by AudioSource::play.
    void add_voice(AudioSource& source);
    // Also: a place's music (a looping Music source with a fade) takes over
    // from the one before, which fades out while it fades in.
    void started(AudioSource& source);
    // Sources the mixer is following (playing, paused or fading out).
    std::size_t voice_count() const { return voices_.size(); }
    // Voices rendered in the last mix (no more than max_voices).
    std::size_t voices_heard() const { return heard_count_; }

    // What each voice gave in the last mix: for meters and checks.
    struct Heard {
        const AudioClip* clip;
        AudioGroup group;
        float gain;  // the louder side's gain at the frame's end
    };
    const std::vector<Heard>& heard() const { return heard_; }
    // The mix never goes past this: louder moments are turned down at once
    // and let back up over kLimitRelease seconds.
    static constexpr float kCeiling = 0.95f;
    static constexpr float kLimitRelease = 0.3f;
    // Samples that still went past full scale and were clamped, since the start.
    std::uint64_t clipped_samples() const { return clipped_; }
    // Frames the ceiling turned down, since the start.
    std::uint64_t limited_frames() const { return limited_; }
    // With buses on, each mix also keeps the music and the effects apart
    // (mono, one value a frame) for meters to read after it.
    void set_keep_buses(bool on) { keep_buses_ = on; }
    const std::vector<float>& bus(AudioGroup group) const;

    // Renders n stereo frames (2n floats) of every playing source into out
    // (overwriting it) and advances them. Sources that end or vanish are dropped.
    void mix(float* out, std::size_t n);
    // The same for an output that wants no sound: sources move on n frames,
    // end and are dropped as mix() would have them.
    void skip(std::size_t n);

    void end_frame(World& world) override;

  private:
    struct Gains {
        float left = 0, right = 0;
    };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        AudioGroup group;
        float volume;
        double position = 0;
    };
    Gains target_gains(const AudioSource& s) const;
    float group_gain(AudioGroup group) const;
    void render(AudioSource& s, float* out, std::size_t n, double out_rate, Gains to);
    void advance(AudioSource& s, std::size_t n, double out_rate);
    static bool settle(AudioSource& s, double pos, double len);
    // Moves a voice's fade on by n frames; false once a fade-out has ended it.
    bool step_fade(AudioSource& s, std::size_t n, double out_rate);
    // Renders (or, with out null, advances) every voice and drops the finished ones.
    void run_voices(float* out, std::size_t n);
    void run_one_shots(float* out, std::size_t n);
    void update_listener(World& world);
    void limit(float* out, std::size_t n);

    std::unique_ptr<AudioOutput> output_;
    std::vector<CompRef<AudioSource>> voices_;
    std::vector<OneShot> one_shots_;
    float group_volume_[2] = {1, 1};
    bool muted_ = false;
    float duck_ = 1;
    float duck_from_ = 1;  // the duck at the start of the frame being mixed
    bool duck_asked_ = false;
    vec3 listener_pos_{0};
    vec3 listener_right_{1, 0, 0};
    bool fixed_listener_ = false;
    std::vector<float> buffer_;
    std::vector<float> bus_[2];
    bool keep_buses_ = false;
    std::vector<Heard> heard_;
    std::size_t heard_count_ = 0;
    std::uint64_t clipped_ = 0;
    std::uint64_t limited_ = 0;
    float limit_gain_ = 1;
    struct Ranked {
        std::size_t index;
        float loudness;
        bool music;
    };
    std::vector<Ranked> ranked_;
    std::vector<Gains> targets_;
    double owed_frames_ = 0;  // fraction of a frame carried between frames
};

}  // namespace zd
