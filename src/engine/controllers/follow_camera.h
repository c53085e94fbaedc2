#pragma once
// A camera rig that trails a target: it eases towards a point behind the
// target (offset in the target's heading) and looks at the target. It moves
// after every frame update, so that it sees where the target ended up.
// Solid scenery never comes between: a sphere cast from the point looked at
// out to the camera pulls it in, at once, in front of whatever is in the way,
// and a camera that finds itself inside a collider steps out of it.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class PhysicsWorld;

class FollowCamera : public Component {
  public:
    ObjectRef target;
    vec3 offset{0, 2.5f, -5};     // from the target, turned with its heading when followHeading
    vec3 lookOffset{0, 1.2f, 0};  // the point looked at, from the target's position
    float smoothing = 5;          // how fast it catches up, per second; 0 = no lag
    bool followHeading = true;
    float collisionRadius = 0.3f;  // of the sphere kept clear round the camera; 0 = no collisions
    float minDistance = 0.6f;      // it never pulls in closer to the point looked at

    static void describe(ClassBuilder<FollowCamera>& c) {
        c.field("target", &FollowCamera::target)
            .field("offset", &FollowCamera::offset)
            .field("lookOffset", &FollowCamera::lookOffset)
            .field("smoothing", &FollowCamera::smoothing)
            .field("followHeading", &FollowCamera::followHeading)
            .field("collisionRadius", &FollowCamera::collisionRadius)
            .field("minDistance", &FollowCamera::minDistance);
    }

    // Jumps to the resting place behind the current target.
    void snap();
    // Whether something solid stood between the target and the camera on the
    // last frame (the camera was pulled in).
    bool pulled_in() const { return pulled_in_; }

  protected:
    void on_after_frame() override;
    virtual Object* current_target() { return target.try_get(); }

  private:
    vec3 desired(const Object& t) const;
    // The point on the way from the target's look point to want that keeps
    // the camera's sphere clear of solid scenery.
    vec3 clear_of_scenery(const Object& t, vec3 want);
    void place(const Object& t, vec3 at);
    const Object* last_target_ = nullptr;
    bool pulled_in_ = false;
};

}  // namespace zd
