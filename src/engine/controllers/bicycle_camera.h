#pragma once
// The bicycle ride's camera: follows the girl's or the boy's bike rig, as the
// chosen character says (1 = girl, 2 = boy; any other value follows neither
// and the camera stays where it is).
#include <functional>

#include "engine/controllers/follow_camera.h"

namespace zd {

class BicycleCamera : public FollowCamera {
  public:
    // The character chosen. The game copies its saved "Player" value here, or
    // installs a source that is read every frame (the settings store lives in
    // a module the engine's controllers do not depend on).
    int targetIndex = 0;
    ObjectRef girlRig;
    ObjectRef boyRig;

    static void describe(ClassBuilder<BicycleCamera>& c) {
        c.inherit("FollowCamera")
            .field("targetIndex", &BicycleCamera::targetIndex)
            .field("girlRig", &BicycleCamera::girlRig)
            .field("boyRig", &BicycleCamera::boyRig);
    }

    void set_target_source(std::function<int()> source) { source_ = std::move(source); }

  protected:
    Object* current_target() override;

  private:
    std::function<int()> source_;
};

}  // namespace zd
