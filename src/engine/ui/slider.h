#pragma once
// A value between minValue and maxValue set by dragging along the control
// (loading bars, the train's speed). Setting the value calls onValueChanged
// with the new value when it changes.
#include <cstdint>
#include <vector>

#include "engine/core/binding.h"
#include "engine/ui/direction.h"
#include "engine/ui/selectable.h"
#include "engine/ui/signal.h"

namespace zd {

class Slider : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiDirection direction = UiDirection::LeftToRight;
    std::vector<Binding> onValueChanged;
    Colour fillColor{0.3f, 0.7f, 0.35f, 1};
    Colour handleColor{1, 1, 1, 1};

    UiSignal<float> value_changed;

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); notifies on a change.
    void set_value(float v);
    void set_value_without_notify(float v) { value_ = clamp_value(v); }
    // 0 at minValue, 1 at maxValue.
    float normalized_value() const;
    void set_normalized_value(float t);

    static void describe(ClassBuilder<Slider>& c);

  protected:
    void pointer_down(vec2 at, const ScreenRect& rect) override { pointer_drag(at, rect); }
    void pointer_drag(vec2 at, const ScreenRect& rect) override;
    bool draggable() const override { return true; }

  private:
    float clamp_value(float v) const;
    float value_ = 0;
};

}  // namespace zd
