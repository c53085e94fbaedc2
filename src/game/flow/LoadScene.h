#pragma once
// Loads the scene it is given, from a button.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class LoadScene : public Component {
  public:
    std::string sceneName;

    void Load();

    static void describe(ClassBuilder<LoadScene>& c);
};

}  // namespace zd::game
