#pragma once
// The on-screen joystick: a pad that turns a held pointer into the axes
// "Horizontal" and "Vertical" (right and up positive), with a knob that
// follows the finger. Letting go centres it and releases the axes.
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"

namespace zd {

class Joystick : public Selectable {
  public:
    ObjectRef knob;         // moved within the pad; optional
    float deadZone = 0.1f;  // of the pad's radius
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    vec2 value() const { return value_; }

    static void describe(ClassBuilder<Joystick>& c);

  protected:
    void pointer_down(vec2 at, const ScreenRect& rect) override { steer(at, rect); }
    void pointer_drag(vec2 at, const ScreenRect& rect) override { steer(at, rect); }
    void pointer_up() override { release(); }
    bool draggable() const override { return true; }
    void on_disabled() override { release(); }

  private:
    void steer(vec2 at, const ScreenRect& rect);
    void release();
    void publish();

    vec2 value_{0};
    vec2 knob_rest_{0};
    bool knob_rest_known_ = false;
};

}  // namespace zd
