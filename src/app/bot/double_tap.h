#pragma once
// The story bot's second tap: a child taps twice. Every press the bot makes
// is tapped again 1 to 15 frames later, at the same control, when a player
// could still see and reach it there (the game may have hidden or covered it
// meanwhile: then the finger meets nothing of it, and nothing happens).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/bot/ui_look.h"
#include "engine/core/handle.h"
#include "engine/core/random.h"

namespace zd {
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

class DoubleTapper {
  public:
    static constexpr int kMinFrames = 1, kMaxFrames = 15;

    explicit DoubleTapper(std::uint64_t seed) : random_(seed) {}

    // The bot pressed obj (what: how the transcript names it).
    void pressed(Object& obj, std::string what);
    // Before each frame: the second taps that are due. note writes a line.
    void before_frame(World& world, UiLook& look,
                      const std::function<void(const std::string&)>& note);
    bool pending() const { return !due_.empty(); }

  private:
    struct Due {
        ObjectRef obj;
        int frames;
        std::string what;
    };
    Random random_;
    std::vector<Due> due_;
};

}  // namespace zd::app::bot
