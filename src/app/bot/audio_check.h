#pragma once
// The headless audio check (zooday autoplay --audio-check): the mixer renders
// the whole run into a buffer instead of a device, and what it made is
// measured as it goes: the longest stretch below -50 dBFS, samples past full
// scale, the music's loudness in each part of the run, the animals' calls'
// loudness, and which place's music was heard in which chapter. report()
// prints the figures and says whether each is within its bounds.
//
// It costs the mixing (about a second over the story) and making the clips
// the run plays; a run without it makes no clip and mixes nothing.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/run/session.h"

namespace zd {
class AudioClip;
class AudioMixer;
}  // namespace zd

namespace zd::app {

class AudioCheck {
  public:
    static constexpr int kRate = 22050;
    static constexpr double kSilentDb = -50;       // below this a stretch is silence
    static constexpr double kLongestSilence = 10;  // seconds of it allowed
    static constexpr double kQuietestDb = -23;     // music and calls, RMS while they sound
    static constexpr double kLoudestDb = -14;

    struct Wav {
        std::string file;  // empty: none
        double from = 0;   // seconds of sound into the run
        double seconds = 120;
    };

    AudioCheck(Session& session, Wav wav);
    ~AudioCheck();
    AudioCheck(const AudioCheck&) = delete;
    AudioCheck& operator=(const AudioCheck&) = delete;

    // Prints the figures; true when every one is within its bounds.
    bool report(std::ostream& out);

    // What the output hands over after each mix (stereo frames).
    void take(const float* frames, std::size_t count);

  private:
    struct Part {  // a chapter, or a scene outside the chapters
        double seconds = 0;
        std::uint64_t clipped = 0;                  // samples at full scale
        double music_power = 0, music_seconds = 0;  // sounding 0.1 s windows of the music
        std::map<std::string, double> music_heard;  // a place's music clip: seconds heard
    };
    std::string part_now();
    void close_window();

    Session& session_;
    AudioMixer* mixer_;
    Wav wav_;
    std::vector<float> wav_frames_;
    std::uint64_t frames_ = 0;
    // The 0.1 s window being summed.
    std::size_t window_frames_ = 0;
    double window_mix_ = 0, window_music_ = 0;
    std::string window_part_;
    double silent_run_ = 0, longest_silence_ = 0, longest_silence_at_ = 0;
    std::map<std::string, Part> parts_;
    std::vector<std::string> part_order_;
    std::set<const AudioClip*> calls_;
    std::map<const AudioClip*, std::string> call_names_;
};

}  // namespace zd::app
