#pragma once
// A walker's steps: every `stride` metres it covers on foot, a step sounds
// through the AudioSource on its object, on the ground under it: `wood` on
// the house's floors (a collider whose object is named "..._Floor", the
// garden path and the drive excepted), `grass` on a lawn or the open ground
// ("Grass", "Lawn", "Ground"), `paving` anywhere else. Left and right feet
// sound a little apart. A jump of more than a few metres in a frame (a
// scene placing the walker) is no step.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Footsteps : public Component {
  public:
    std::shared_ptr<AudioClip> wood;
    std::shared_ptr<AudioClip> grass;
    std::shared_ptr<AudioClip> paving;
    float stride = 0.7f;  // metres a step

    static void describe(ClassBuilder<Footsteps>& c);

    // What is underfoot where the walker stands now (null: nothing to sound).
    std::shared_ptr<AudioClip> surface_clip() const;
    int steps() const { return steps_; }

  protected:
    void on_enabled() override;
    void on_frame() override;

  private:
    vec3 last_{0};
    bool placed_ = false;
    float walked_ = 0;
    int steps_ = 0;
};

}  // namespace zd::game
