#pragma once
// The end of a ride: when a body with the rider's tag enters this object's
// trigger, the listed objects are shown, then these hidden, once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class RideDestination : public Component {
  public:
    std::string riderTag = "Player";
    std::vector<ObjectRef> show;
    std::vector<ObjectRef> hide;
    bool reached = false;

    static void describe(ClassBuilder<RideDestination>& c) {
        c.field("riderTag", &RideDestination::riderTag)
            .field("show", &RideDestination::show)
            .field("hide", &RideDestination::hide)
            .field("reached", &RideDestination::reached);
    }

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd
