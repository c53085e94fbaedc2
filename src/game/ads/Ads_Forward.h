#pragma once
// Lets a button in any scene reach the facade, which lives in the first
// scene and so cannot be a binding's target elsewhere: `Call` runs the named
// facade operation (a privacy button names "ShowPrivacyDocument").
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Ads_Forward : public Component {
  public:
    std::string operation;

    void Call();

    static void describe(ClassBuilder<Ads_Forward>& c);
};

}  // namespace zd::game
