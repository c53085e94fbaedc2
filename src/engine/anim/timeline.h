#pragma once
// A cutscene, loaded from content/timelines/*.json: tracks that switch
// objects on and off, play animator states, move objects along keyed paths,
// cut between cameras and show subtitle lines, over a fixed duration.
// Format: content/timelines/README.md.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/anim_value.h"
#include "engine/core/asset.h"

namespace zd {

// [start, end) in seconds; a range that reaches the timeline's end includes it.
struct TimeRange {
    float start = 0, end = 0;
    bool contains(float t, bool at_end) const {
        return t >= start && (t < end || (at_end && t <= end));
    }
};

struct ActivationTrack {
    enum class AtEnd { Keep, Active, Inactive };
    std::string path;
    std::vector<TimeRange> ranges;  // the object is active exactly within these
    AtEnd at_end =
        AtEnd::Keep;  // what the last frame leaves it as (Keep: what the ranges say there)
};

struct AnimationTrack {
    struct Cue {
        float t = 0;
        std::string state;
        float normalized = 0;  // where the state starts
    };
    std::string path;  // the object carrying the Animator
    int layer = -1;
    std::vector<Cue> cues;  // in time order
};

struct TransformTrack {
    std::string path;
    bool world = false;  // keys are world values instead of values in the parent's space
    Curve position;      // vec3 keys; empty when not animated
    Curve rotation;      // euler degree keys, blended as rotations; empty when not animated
};

struct CameraTrack {
    struct Shot {
        TimeRange range;
        std::string path;  // the camera object active during the shot
    };
    std::vector<Shot> shots;
};

struct SubtitleTrack {
    struct Line {
        TimeRange range;
        std::string text;
    };
    std::string path;                // the object showing the text
    std::string component = "Text";  // registered class with a string field
    std::string field = "text";
    std::vector<Line> lines;  // between lines the text is empty
};

struct Timeline : Asset {
    static constexpr const char* kKind = "timeline";

    float duration = 0;  // seconds; the end of the last track item unless given
    std::vector<ActivationTrack> activations;
    std::vector<AnimationTrack> animations;
    std::vector<TransformTrack> transforms;
    std::vector<CameraTrack> cameras;
    std::vector<SubtitleTrack> subtitles;

    // nullptr with *error set for a bad description; never throws.
    static std::shared_ptr<Timeline> from_json(const nlohmann::json& j, std::string* error);
};

}  // namespace zd
