#pragma once
// Where a ride lets its riders off. Put on an object under the ride: when the
// ride is switched off at its end, each rider stands at this object's place,
// facing its way, rather than where it boarded (the zoo train carries the
// children from the gate to the halt by the crocodile pond).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Ride_Stop : public Component {
  public:
    std::vector<ObjectRef> riders;

    static void describe(ClassBuilder<Ride_Stop>& c);

  protected:
    void on_disabled() override;
};

}  // namespace zd::game
