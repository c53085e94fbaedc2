#pragma once
// An animation state machine, loaded from content/animators/*.json:
// parameters with defaults, layers of states that each play a clip, and
// transitions between states on parameter conditions. Format: content/animators/README.md.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_value.h"
#include "engine/core/asset.h"

namespace zd {

enum class ParamType { Bool, Float, Int, Trigger };
const char* param_type_name(ParamType t);

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Float;
    float value = 0;  // the default; bools and triggers as 0 / 1, ints as whole numbers
};

struct ClipTrack {
    int target = -1;  // index into AnimatorController::targets
    Curve curve;
};

struct AnimClip {
    std::string name;
    float length = 0;  // seconds; at least the last key's time
    bool loop = false;
    std::vector<ClipTrack> tracks;  // one per target, in the order of the targets
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimClip> clip;  // may be empty: a state that holds what it finds
    float speed = 1;
    int speed_param = -1;  // a float parameter multiplying the speed (its sign sets the direction)
    std::vector<int> clears;  // bool parameters set false as the state starts (one-shot requests)
};

enum class CondOp {
    IsTrue,
    IsFalse,
    Greater,
    Less,
    Equal,
    NotEqual,
    GreaterEqual,
    LessEqual,
    Triggered
};

struct AnimCondition {
    int param = -1;
    CondOp op = CondOp::IsTrue;
    float value = 0;
};

struct AnimTransition {
    int from = -1;  // -1: from any state (never into the state already playing)
    int to = -1;
    std::vector<AnimCondition> conditions;  // all must hold
    std::optional<float> exit_time;         // normalized time the source state must have reached
    float duration = 0;                     // cross-fade, seconds
    float offset = 0;                       // normalized time the destination starts at
};

struct AnimLayer {
    std::string name;
    float weight = 1;
    int default_state = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // checked in order, any-state ones first

    int find_state(std::string_view n) const;
};

struct AnimatorController : Asset {
    static constexpr const char* kKind = "animator";

    std::vector<AnimParam> params;
    std::vector<AnimLayer> layers;
    std::vector<AnimTarget> targets;  // every distinct thing the clips write

    int find_param(std::string_view n) const;

    // nullptr with *error set for a bad description; never throws. load
    // resolves asset-valued keys (material swaps); without it such keys fail.
    static std::shared_ptr<AnimatorController> from_json(const nlohmann::json& j,
                                                         std::string* error,
                                                         const AssetLoader& load = {});
};

}  // namespace zd
