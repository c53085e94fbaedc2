/*
 * Sets each panel by comparing its position with index; a negative index also returns before any
 * change.
 */
#include "game/world/Panel_Switch.h"

namespace zd::game {

void Panel_Switch::Show(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= panels.size()) return;
    for (std::size_t i = 0; i < panels.size(); ++i) panels[i].set_active(static_cast<int>(i) == index);
}

}  // namespace zd::game
