#pragma once
// An on-screen control that holds one of Input's virtual buttons ("Fire2")
// down while a pointer holds it, as a key or a pad button would. Hidden or
// disabled while held, it lets go.
#include <string>

#include "engine/ui/selectable.h"

namespace zd {

class VirtualButton : public Selectable {
  public:
    std::string button = "Fire2";

    static void describe(ClassBuilder<VirtualButton>& c);

  protected:
    void pointer_down(vec2 at, const ScreenRect& rect) override;
    void pointer_up() override { release(); }
    void on_disabled() override { release(); }

  private:
    void release();
};

}  // namespace zd
