#pragma once
// Lets a crowd be generated afresh from the keyboard: each release of Space
// builds its generator's whole population at once.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/nav/crowd_generator.h"

namespace zd::game {

class CustomPopulateScript : public Component {
  public:
    CompRef<CrowdGenerator> populationGen;

    static void describe(ClassBuilder<CustomPopulateScript>& c) {
        c.field("populationGen", &CustomPopulateScript::populationGen);
    }

  protected:
    void on_first_active() override;
    void on_frame() override;
};

}  // namespace zd::game
