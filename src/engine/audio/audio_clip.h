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
// in beats per minute, "frequency" is the tonic). Optional keys: "rate"
// (samples per second), "seed" (sparkle).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/asset.h"

namespace zd {

struct AudioClip : Asset {
    static constexpr const char* kKind = "sound";
    static constexpr int kDefaultRate = 22050;

    int sample_rate = kDefaultRate;
    std::vector<float> samples;  // -1..1
    bool loopable = false;       // made to repeat without a click at the seam

    double duration() const { return sample_rate > 0 ? double(samples.size()) / sample_rate : 0.0; }
    float peak() const;

    // nullptr with *error set (when error is given) for a bad description. Never throws.
    static std::shared_ptr<AudioClip> from_json(const nlohmann::json& j, std::string* error);
};

}  // namespace zd
