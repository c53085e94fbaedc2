#pragma once
// A push button: click bindings (a target object and an operation name) and
// pointer down / up bindings for buttons that act while held (the train's
// speed buttons). A click is a down and an up on the same button.
//
// A button whose click starts a task (an operation registered press_once) is
// spent by its click: further clicks do nothing until it is shown again
// (becomes active and enabled anew), as a station does when the player
// walks back in. A child's quick second tap runs the task once.
#include <functional>
#include <vector>

#include "engine/core/binding.h"
#include "engine/ui/selectable.h"
#include "engine/ui/signal.h"

namespace zd {

class Button : public Selectable {
  public:
    std::vector<Binding> onClick;
    std::vector<Binding> onDown;
    std::vector<Binding> onUp;

    UiSignal<> clicked, pressed_down, released;

    // Runs the click as if the player had clicked (bindings, then listeners),
    // interactable or not: code that calls it has decided already.
    void click();
    // Clicked since it was last shown, with a click that starts a task.
    bool spent() const { return spent_; }

    static void describe(ClassBuilder<Button>& c);

  protected:
    void on_attached() override;
    // The UI's list of live buttons hears of every change of this one's.
    void on_enabled() override;
    void on_disabled() override;
    void pointer_down(vec2 at, const ScreenRect& rect) override;
    void pointer_up() override;
    void pointer_click() override { click(); }

  private:
    bool spent_ = false;
};

}  // namespace zd
