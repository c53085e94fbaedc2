#pragma once
// Every touch a child makes on a control is answered at once: a soft click
// (content's sounds/ui/click) in the frame the pointer goes down, on any
// button, toggle, slider or list of any scene, dialogs included. It follows
// the effects volume and the mute like every other sound. The joystick is
// held, not pressed, and stays quiet.
#include <memory>

#include "engine/core/world.h"

namespace zd {
class AudioClip;
class Selectable;
}  // namespace zd

namespace zd::game {

class ButtonSounds : public Service {
  public:
    static constexpr const char* kClip = "sounds/ui/click";
    static constexpr float kVolume = 0.8f;

    // Listens to the world's UiSystem (added before it), which outlives it.
    explicit ButtonSounds(World& world);

    // Plays the click for a press on control (what the UI's signal calls).
    void on_pressed(Selectable& control);

  private:
    World& world_;
    std::shared_ptr<AudioClip> clip_;
    bool looked_ = false;  // the clip was asked for (found or not: asked once)
};

}  // namespace zd::game
