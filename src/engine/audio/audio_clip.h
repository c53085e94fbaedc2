#pragma once
// A sound: mono float samples at a sample rate. Every clip of the game is made
// procedurally from a short description, so content stays small and the same
// description always gives the same samples:
//
//   {"kind": "sound", "preset": "chime", "duration": 0.8, "frequency": 880, "volume": 0.5}
//
// Presets: "tone" (plain sine), "click", "chime", "sparkle" (seeded random
// pings), "engine" (a hum whose length holds whole periods, so it loops without
// a seam) and "music" (four bars of melody over a bass line, loopable; "tempo"
// in beats per minute, "frequency" is the tonic; with "piece" one of the
// places' eight-bar loops instead). Then the game's vocabulary, each made by
// synthesis (presets.h): the animals' calls (trumpet, growl, chest_beat,
// bellow, honk, hiss, birdsong), steps (step_grass, step_paving, step_wood),
// the bike (wheels, bike_bell, brake), the train's whistle, water (fountain,
// pond), the places' air (city, crowd), door, drawer, till, shutter, throw,
// bite, soft_click, and the moments: sting (with a "piece"), fanfare, win,
// fail. Optional keys: "rate" (samples per second), "seed".
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace zd {

struct AudioClip : Asset {
    static constexpr const char* kKind = "sound";
    static constexpr int kDefaultRate = 22050;

    int sample_rate = kDefaultRate;
    bool loopable = false;  // made to repeat without a click at the seam

    // The samples, -1..1. A clip read from a description makes them the first
    // time they are asked for: a run that never plays it aloud (headless, or
    // a sound only ever skipped over) never pays for them. Main thread only.
    const std::vector<float>& samples() const {
        if (make_) make_samples();
        return samples_;
    }
    std::vector<float>& samples() {
        if (make_) make_samples();
        return samples_;
    }
    // The length in samples, known without making them.
    std::size_t frames() const { return make_ ? frames_ : samples_.size(); }
    double duration() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0.0; }
    float peak() const;

    // nullptr with *error set (when error is given) for a bad description. Never throws.
    static std::shared_ptr<AudioClip> from_json(const nlohmann::json& j, std::string* error);
    // A clip of the given length whose samples make() writes when first asked for.
    static std::shared_ptr<AudioClip> described(int rate, bool loopable, std::size_t frames,
                                                std::function<void(std::vector<float>&)> make);
    // With a device to play through, clips are made as they are described
    // (while their scene loads) rather than on the first mix that plays
    // them: the music alone would cost a frame or two mid-game.
    static void make_when_described(bool on);

  private:
    void make_samples() const;

    mutable std::vector<float> samples_;
    mutable std::function<void(std::vector<float>&)> make_;  // empty once made
    std::size_t frames_ = 0;                                 // what make_ will make
};

}  // namespace zd
