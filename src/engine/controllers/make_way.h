#pragma once
// For people on foot: a bike coming their way is let by. A walker in the
// lane a rolling bike will cover in the next lookAhead seconds steps out of
// it to the nearer side, at once when the bike is upon it; scenery on that
// side keeps it where it is. Whatever moves the walker (a path, an agent)
// goes on from where it stepped to.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class MakeWay : public Component {
  public:
    float clearance = 1.2f;  // from the bike's line, metres
    float lookAhead = 1.5f;  // seconds of the bike's travel kept clear
    float sideSpeed = 2.0f;  // metres per second while stepping aside

    static void describe(ClassBuilder<MakeWay>& c) {
        c.field("clearance", &MakeWay::clearance)
            .field("lookAhead", &MakeWay::lookAhead)
            .field("sideSpeed", &MakeWay::sideSpeed);
    }

    bool stepping_aside() const { return stepping_; }

  protected:
    void on_after_frame() override;

  private:
    bool blocked(vec3 from, vec3 to);  // scenery in the way of a side step
    bool stepping_ = false;
};

}  // namespace zd
