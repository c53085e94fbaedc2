#pragma once
// The story bot's look over every screen the story shows: text a child cannot
// read whole (cut off at its rect's bottom or side) or that a control covers,
// and buttons that stick out of the panel they sit on. Text is measured as
// the drawing lays it out (wrapped at its rect's width, a line a font size
// high) with an average glyph of kGlyphEm font sizes, so a finding is an
// estimate on the side of the text fitting. Each finding is told once.
#include <functional>
#include <set>
#include <string>

namespace zd {
class World;
}

namespace zd::app::bot {

class UiCheck {
  public:
    static constexpr float kGlyphEm = 0.55f;
    static constexpr int kEveryFrames = 6;  // the UI is looked at this often

    // Before a frame: tells each new finding of the UI as drawn now.
    void look(World& world, const std::function<void(const std::string&)>& note);
    int findings() const { return int(told_.size()); }

  private:
    std::set<std::string> told_;
    int frame_ = 0;
};

}  // namespace zd::app::bot
