#pragma once
// The UI as the story bot looks at it in one turn: collect_ui_nodes, taken
// on the first ask and kept for the rest of the turn (nothing changes the UI
// until a press lands). A turn with no button worth a look takes none.
#include <vector>

#include "engine/ui/draw_list.h"

namespace zd::app::bot {

class UiLook {
  public:
    explicit UiLook(World& world) : world_(world) {}
    const std::vector<UiNode>& nodes() {
        if (!taken_) {
            nodes_ = collect_ui_nodes(world_);
            taken_ = true;
        }
        return nodes_;
    }

  private:
    World& world_;
    std::vector<UiNode> nodes_;
    bool taken_ = false;
};

}  // namespace zd::app::bot
