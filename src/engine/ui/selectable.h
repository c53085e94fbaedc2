#pragma once
// Base of the controls the pointer acts on (button, toggle, slider, scrollbar,
// dropdown). The UI system hands it pointer events; a control that is not
// interactable takes no down, drag or click, but still covers what is under it.
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace zd {

template <class C>
class ClassBuilder;
class UiSystem;

// Calls every binding; an empty binding argument takes the event's value.
void invoke_bindings(const std::vector<Binding>& bindings, const Arg& value = {});

class Selectable : public Component {
  public:
    bool interactable = true;

    // Interactable, enabled and on an active object.
    bool is_interactable() const { return interactable && active_and_enabled(); }
    // A pointer went down on it and has not come up yet.
    bool is_held() const { return held_ && active_and_enabled(); }

    static void describe(ClassBuilder<Selectable>& c);

  protected:
    friend class UiSystem;
    // rect is the control's drawn rect on the screen.
    virtual void pointer_down(vec2 /*at*/, const ScreenRect& /*rect*/) {}
    virtual void pointer_drag(vec2 /*at*/, const ScreenRect& /*rect*/) {}
    virtual void pointer_up() {}
    virtual void pointer_click() {}
    virtual bool draggable() const { return false; }

    bool held_ = false;
};

}  // namespace zd
