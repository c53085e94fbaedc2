#pragma once
// A list of options of which one is chosen; value is the zero-based index of
// the chosen option. A click opens the list under the control (above it when
// there is no room below); a press on an option chooses it, a press anywhere
// else only closes the list.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/binding.h"
#include "engine/ui/selectable.h"
#include "engine/ui/signal.h"

namespace zd {

class Dropdown : public Selectable {
  public:
    std::vector<std::string> options;
    std::vector<Binding> onValueChanged;  // called with the new index
    std::int32_t fontSize = 22;           // reference pixels
    Colour textColor{0.1f, 0.1f, 0.1f, 1};
    Colour listColor{0.95f, 0.95f, 0.95f, 1};

    UiSignal<int> value_changed;

    int value() const { return value_; }
    // Clamped to the options; notifies on a change.
    void set_value(int v);
    void set_value_without_notify(int v) { value_ = clamp_value(v); }
    const std::string& caption() const;

    bool expanded() const { return expanded_ && active_and_enabled(); }
    void show_list();
    void hide_list() { expanded_ = false; }
    // The options' rects when the control sits at rect on a screen of screen_h pixels.
    std::vector<ScreenRect> item_rects(const ScreenRect& rect, float screen_h) const;

    static void describe(ClassBuilder<Dropdown>& c);

  protected:
    void pointer_click() override;
    void on_disabled() override { expanded_ = false; }

  private:
    int clamp_value(int v) const;
    std::int32_t value_ = 0;
    bool expanded_ = false;
};

}  // namespace zd
