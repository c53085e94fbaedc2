#pragma once
// How the story bot rides the zoo train: with the ride's own controls, as a
// player would. It holds the speed-up button a little to get the train
// going, lets go, and when the more-time panel comes up it gets off there,
// so the story goes on (riding on would ask for an ad and never end).
#include <functional>
#include <string>
#include <vector>

#include "app/bot/ui_look.h"
#include "engine/core/handle.h"

namespace zd {
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

class TrainDriver {
  public:
    static constexpr int kHoldFrames = 150;  // speed-up held this long: about 3 units/s

    // One frame of the ride. True while the ride's controls or its panel are
    // on screen: the bot then leaves every other button alone. note writes a
    // line to the transcript. look: the UI as it is now.
    bool drive(World& world, UiLook& look, const std::function<void(const std::string&)>& note);
    // Told of every button the driver presses (not of a held one), with how the transcript names
    // it.
    std::function<void(Object&, const std::string&)> pressed;

  private:
    ObjectRef held_;       // the speed-up button while it is held
    int held_for_ = 0;     // frames it has been held
    bool riding_ = false;  // the ride's controls have shown
    bool got_going_ = false;
    int cooldown_ = 0;  // frames until a press has landed
};

}  // namespace zd::app::bot
