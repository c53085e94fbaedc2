#pragma once
// A sound player on an object. Playing emits `sound` {path, clip}; the mixer
// (a service) does the actual sounding and advances the play position, so
// without a mixer a source only keeps its state.
//
// Play restarts the clip from the beginning; Pause keeps the position and
// resume() goes on from it. A source that is disabled or whose object becomes
// inactive stops: at once, or with `fade` over that many seconds (music that
// gives way to the next place's). With playOnAwake it starts each time it
// becomes enabled, rising over `fade` seconds when one is set.
//
// A spatial source is heard from the listener (the active camera): at full
// volume within minDistance, fading to nothing at maxDistance, and panned to
// the side it lies on. Any other source is heard in the middle at its volume.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class AudioMixer;

// Which of the mixer's volumes a source follows: the music or the effects.
enum class AudioGroup : std::int32_t { Effects = 0, Music = 1 };

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed; 0 holds the position in silence
    bool loop = false;
    bool play_on_awake = true;
    bool mute = false;
    AudioGroup group = AudioGroup::Effects;
    bool spatial = false;
    float min_distance = 2;   // metres heard at full volume
    float max_distance = 30;  // metres beyond which nothing is heard
    float fade = 0;           // seconds to rise on play and to fall on being disabled

    static void describe(ClassBuilder<AudioSource>& c);

    void play();
    void stop();
    void pause();
    void resume();
    bool is_playing() const { return playing_ && !paused_ && !releasing_; }
    bool is_paused() const { return playing_ && paused_; }
    // Disabled with a fade: still sounding while it falls silent.
    bool is_fading_out() const { return playing_ && releasing_; }
    bool has_clip() const { return clip && clip->frames() > 0; }
    void set_volume(float v);
    void set_pitch(float p) { pitch = p; }
    // Play position in the clip's samples.
    double position() const { return position_; }

  protected:
    void on_enabled() override;
    void on_disabled() override;

  private:
    friend class AudioMixer;
    double position_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool releasing_ = false;
    bool in_mixer_ = false;
    // What the mixer last applied, so that the next frame ramps from there
    // instead of stepping (a moving source, a fade, the voice cap).
    float fade_gain_ = 1;
    float last_left_ = -1, last_right_ = -1;  // -1: none yet
};

}  // namespace zd
