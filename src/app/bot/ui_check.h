#pragma once
// The story bot's look over every screen the story shows: text a child cannot
// read whole (cut off at its rect's bottom or side) or that a control covers,
// and buttons that stick out of the panel they sit on. Text is laid out with
// the UI's own font and layout (paint/text_block.h), as it is drawn. Each
// finding is told once.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/paint/font.h"

namespace zd {
class World;
}

namespace zd::app::bot {

class UiCheck {
  public:
    UiCheck();
    static constexpr int kEveryFrames = 6;  // the UI is looked at this often

    // Before a frame: tells each new finding of the UI as drawn now.
    void look(World& world, const std::function<void(const std::string&)>& note);
    int findings() const { return int(told_.size()); }

  private:
    std::unique_ptr<paint::Font> font_;  // null when the UI's font cannot be had
    std::set<std::string> told_;
    int frame_ = 0;
};

}  // namespace zd::app::bot
