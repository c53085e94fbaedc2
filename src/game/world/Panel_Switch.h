#pragma once
// The development scene's panel list: one button per tool panel, and the
// panel of the button pressed is the one shown (the others step aside, so
// each tool has the screen to itself).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Panel_Switch : public Component {
  public:
    std::vector<ObjectRef> panels;

    static void describe(ClassBuilder<Panel_Switch>& c) {
        c.field("panels", &Panel_Switch::panels).op("Show", &Panel_Switch::Show);
    }

    // Shows panel index and hides the others; an index past the list hides none.
    void Show(int index);
};

}  // namespace zd::game
