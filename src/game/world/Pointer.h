#pragma once
// An arrow that keeps its forward axis on a target, world up kept up. Given
// the route's trail (an object whose children are its pieces, in order), it
// aims at the trail a few metres on from the piece nearest to it instead, so
// that it points along the streets into each turn rather than across the
// houses at the destination; past the trail's end it aims at the target. It
// turns towards its aim at a limited rate, and may lift its nose so that a
// camera above and behind it sees its top: from there it reads as an arrow
// pointing up the screen, not as the slab of its back end.
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Pointer : public Component {
  public:
    ObjectRef target;
    ObjectRef trail;
    float lookAhead = 8;  // metres along the trail from the nearest piece
    float turnSpeed = 0;  // degrees per second; 0 = at once
    float pitch = 0;      // degrees the nose lifts above the level

    static void describe(ClassBuilder<Pointer>& c) {
        c.field("target", &Pointer::target)
            .field("trail", &Pointer::trail)
            .field("lookAhead", &Pointer::lookAhead)
            .field("turnSpeed", &Pointer::turnSpeed)
            .field("pitch", &Pointer::pitch);
    }

    // Where it aims now (a trail point or the target), when it has anything to aim at.
    bool aim(vec3& out);

  protected:
    void on_frame() override;

  private:
    std::vector<vec3> pieces_;
    const Object* pieces_of_ = nullptr;
    std::size_t nearest_ = 0;
    bool turned_ = false;
};

}  // namespace zd::game
