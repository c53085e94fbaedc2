#pragma once
// Plays a Timeline on the objects below a root, in game time: a cutscene
// started behind a frozen screen waits until play resumes. At its end it
// holds the last frame: what the tracks say there stays as it is (that is how
// a cutscene switches on an end hook), and nothing is written again, so the
// game may change those objects freely afterwards. Stop leaves every object
// as it is. Emits `timeline` {path, action: play | stop | end}.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_value.h"
#include "engine/anim/timeline.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd {

class CutscenePlayer : public Component {
  public:
    // --- scene fields ---
    std::shared_ptr<Timeline> timeline;
    bool playOnAwake = false;
    ObjectRef root;  // track paths are relative to it; empty: this object

    static void describe(ClassBuilder<CutscenePlayer>& c);

    // From the start (again, when already playing or held at the end).
    void play();
    void stop();
    // True from play until stop, also while holding the last frame.
    bool is_playing() const { return playing_; }
    bool at_end() const { return playing_ && ended_; }
    float time() const { return static_cast<float>(time_); }
    float duration() const { return timeline ? timeline->duration : 0.0f; }

    // Advances by dt game seconds (on_frame does this with the frame's delta).
    void step(float dt);

  protected:
    void on_created() override;
    void on_frame() override;

  private:
    void evaluate();
    Object* find(const std::string& path);
    void emit(const char* action);

    std::shared_ptr<Timeline> bound_;
    double time_ = 0;
    bool playing_ = false;
    bool ended_ = false;
    std::uint64_t started_frame_ = 0;

    // What each track wrote last; a track writes only when its value changes.
    std::vector<int> activation_state_;   // -1 unknown, 0 off, 1 on
    std::vector<int> cue_index_;          // -1 none yet
    std::vector<std::string> camera_on_;  // the camera path each camera track has on, "" none
    std::vector<int> line_index_;         // -2 unknown, -1 between lines
    std::vector<std::pair<vec3, quat>> transform_last_;
    std::vector<char> transform_written_;
};

}  // namespace zd
