#pragma once
// Lets a crowd be generated afresh from the keyboard: each release of Space
// builds its generator's whole population at once.
#include "engine/nav/crowd_generator.h"
#include "engine/object/component.h"
#include "engine/reflect/registry.h"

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
