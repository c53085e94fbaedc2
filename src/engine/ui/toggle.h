#pragma once
// An on / off switch: a click flips isOn and calls onValueChanged with it.
#include <vector>

#include "engine/core/binding.h"
#include "engine/ui/selectable.h"
#include "engine/ui/signal.h"

namespace zd {

class Toggle : public Selectable {
  public:
    std::vector<Binding> onValueChanged;
    Colour checkColor{0.2f, 0.6f, 0.25f, 1};

    UiSignal<bool> value_changed;

    bool is_on() const { return isOn_; }
    void set_on(bool on);
    void set_on_without_notify(bool on) { isOn_ = on; }

    static void describe(ClassBuilder<Toggle>& c);

  protected:
    void pointer_click() override { set_on(!isOn_); }

  private:
    bool isOn_ = false;
};

}  // namespace zd
