#pragma once
// Plays an AnimatorController on its object: one current state per layer,
// advanced in game time each frame (so it stands still at time scale 0),
// parameters that drive transitions, and a playback speed whose sign sets the
// direction. Emits `anim` {path, state} when a state starts and `param`
// {path, name, value} when a parameter changes.
//
// Deactivating the object (or disabling the animator) forgets where it was:
// when active again it starts over from the default states and parameters.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class Animator : public Component, private PendingPose {
  public:
    ~Animator() override;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    // --- scene fields ---
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool unscaledTime = false;  // advance in real time (animations on a frozen screen)
    // Starting parameter values that differ from the controller's: "Name=value".
    std::vector<std::string> parameters;

    static void describe(ClassBuilder<Animator>& c);

    // Plays state on layer (-1, or a layer that has no such state: the first
    // layer that has it) from normalized_time (0 = start, 1 = end). An
    // infinite time (either sign) keeps the point the state is at when it is
    // already playing, so a halted state resumes in whatever direction its
    // speed now gives; a state not yet playing then starts at its beginning
    // (its end, when it plays backwards).
    void play(std::string_view state, int layer = -1, float normalized_time = kKeepTime);

    void set_bool(std::string_view name, bool v);
    void set_float(std::string_view name, float v);
    void set_int(std::string_view name, int v);
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool get_bool(std::string_view name) const;
    float get_float(std::string_view name) const;
    int get_int(std::string_view name) const;
    bool has_parameter(std::string_view name) const;

    void set_speed(float s) { speed = s; }
    float get_speed() const { return speed; }

    int layer_count() const { return static_cast<int>(layers_.size()); }
    // "" when the layer does not exist or nothing plays.
    const std::string& current_state(int layer = 0) const;
    // Seconds into the current state / the clip length; grows past 1 on loops.
    float normalized_time(int layer = 0) const;
    bool is_in_transition(int layer = 0) const;

    // Advances by dt seconds and writes the pose (on_frame does this with the frame's delta).
    void step(float dt);

  protected:
    void on_enabled() override;
    void on_disabled() override;
    void on_frame() override;

  private:
    struct Playing {
        int state = -1;
        double time = 0;  // seconds into the state's clip
        mutable double loops = 0;  // whole loops of the clip in time, as last found
    };
    struct LayerRun {
        Playing cur;
        Playing prev;  // the state being faded out, while fade_len > 0
        float fade = 0, fade_len = 0;
        // Its transitions were looked at and none can fire until the state or
        // a parameter changes (none of them waits for an exit time).
        bool settled = false;
    };

    void reset();
    bool ready();  // resets when needed; false without a controller
    void warn_once(const std::string& what) const;
    int param_index(std::string_view name, ParamType type, const char* what) const;
    void set_param(int index, float v);
    void unsettle();  // a parameter changed: every layer looks at its transitions again
    float rate(const AnimState& s) const;
    void advance(Playing& p, const AnimLayer& layer, float dt);
    void check_transitions(int layer_index);
    void start_state(int layer_index, int state, double time, float fade);
    void apply();
    // Writes the pose put off on objects nobody watches (see apply).
    void write_pending() override;
    // The clip p plays and the time into it, or nullptr when it plays none.
    const AnimClip* clip_at(const AnimLayer& layer, const Playing& p, float& t) const;
    void sample_into(const AnimLayer& layer, const Playing& p, std::vector<AnimValue>& out,
                     std::vector<char>& has) const;
    void emit_state(int layer_index);
    std::string owner() const;

    std::shared_ptr<AnimatorController> bound_;  // what layers_ and values_ were made for
    std::vector<LayerRun> layers_;
    std::vector<float> values_;
    std::vector<TargetBinding> bindings_;
    bool needs_reset_ = true;
    // The pose put off: the clip and the time into it of the last apply(),
    // and which targets' writes wait (by target index).
    const AnimClip* pending_clip_ = nullptr;
    float pending_t_ = 0;
    bool owed_all_ = false;  // every track of pending_clip_ waits
    std::vector<char> deferred_;
    struct Scratch {  // reused by apply() so a frame allocates nothing new
        std::vector<AnimValue> out, cur, prev;
        std::vector<char> has, has_cur, has_prev;
    } scratch_;
    mutable std::vector<std::string> warned_;  // parameter and state names already warned about
};

}  // namespace zd
