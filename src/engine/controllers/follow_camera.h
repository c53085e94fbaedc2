#pragma once
// A camera rig that trails a target: it eases towards a point behind the
// target (offset in the target's heading) and looks at the target. It moves
// after every frame update, so that it sees where the target ended up.
#include "engine/object/component.h"
#include "engine/reflect/registry.h"

namespace zd {

class FollowCamera : public Component {
  public:
    ObjectRef target;
    vec3 offset{0, 2.5f, -5};     // from the target, turned with its heading when followHeading
    vec3 lookOffset{0, 1.2f, 0};  // the point looked at, from the target's position
    float smoothing = 5;          // how fast it catches up, per second; 0 = no lag
    bool followHeading = true;

    static void describe(ClassBuilder<FollowCamera>& c) {
        c.field("target", &FollowCamera::target)
            .field("offset", &FollowCamera::offset)
            .field("lookOffset", &FollowCamera::lookOffset)
            .field("smoothing", &FollowCamera::smoothing)
            .field("followHeading", &FollowCamera::followHeading);
    }

    // Jumps to the resting place behind the current target.
    void snap();

  protected:
    void on_after_frame() override;
    virtual Object* current_target() { return target.try_get(); }

  private:
    vec3 desired(const Object& t) const;
    const Object* last_target_ = nullptr;
};

}  // namespace zd
