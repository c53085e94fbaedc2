#pragma once
// A handle that slides along a bar: value 0..1 is the handle's position and
// size its share of the bar (the train's camera and speed bars).
#include <cstdint>
#include <vector>

#include "engine/core/binding.h"
#include "engine/ui/direction.h"
#include "engine/ui/selectable.h"
#include "engine/ui/signal.h"

namespace zd {

class Scrollbar : public Selectable {
  public:
    float size = 0.2f;
    std::int32_t numberOfSteps = 0;  // 0 or 1: continuous
    UiDirection direction = UiDirection::LeftToRight;
    std::vector<Binding> onValueChanged;
    Colour handleColor{1, 1, 1, 1};

    UiSignal<float> value_changed;

    float value() const { return value_; }
    // Clamped to 0..1 (and snapped to the steps); notifies on a change.
    void set_value(float v);
    void set_value_without_notify(float v) { value_ = clamp_value(v); }
    // The handle inside the bar's rect.
    ScreenRect handle_rect(const ScreenRect& bar) const;

    static void describe(ClassBuilder<Scrollbar>& c);

  protected:
    void pointer_down(vec2 at, const ScreenRect& rect) override { pointer_drag(at, rect); }
    void pointer_drag(vec2 at, const ScreenRect& rect) override;
    bool draggable() const override { return true; }

  private:
    float clamp_value(float v) const;
    float value_ = 0;
};

}  // namespace zd
