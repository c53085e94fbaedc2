#pragma once
// The story bot's look at every button on the story's way as a finger meets
// it: along the lines through its centre, how far a tap still reaches it (its
// rect grown to the touch size, less what a neighbour over it takes), in dp
// (the screen's pixels over its pixel ratio: a CSS pixel on a phone, about
// 1/160 inch). A button a finger can hit less than kMinDp wide or high is
// told once, with its drawn size.
#include <functional>
#include <set>
#include <string>

namespace zd {
class World;
}

namespace zd::app::bot {

// The phone the check is made on: 915 x 412 dp held sideways at 2.6 device pixels a dp.
struct Phone {
    static constexpr int kWidthDp = 915, kHeightDp = 412;
    static constexpr float kRatio = 2.6f;
};

class TouchCheck {
  public:
    static constexpr float kMinDp = 48;
    static constexpr int kEveryFrames = 6;

    void look(World& world, const std::function<void(const std::string&)>& note);
    int findings() const { return int(told_.size()); }
    int buttons_seen() const { return int(seen_.size()); }

  private:
    std::set<std::string> told_, seen_;
    int frame_ = 0;
};

}  // namespace zd::app::bot
