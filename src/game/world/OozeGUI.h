#pragma once
// The creature demo's panel and camera: one button per animation bool in
// action (each raises that bool on every creature tagged "Ooze"), a "Change
// Focus" button that frames the next creature, and a hint line. The object
// itself is the camera: it stands cameraHeight above and cameraDistance
// behind (along -z) the framed creature and looks at it.
//
// Rows are fixed: action buttons from the top, "Change Focus" at row 5 and
// the hint at row 6, so a sixth action lies under "Change Focus".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class OozeGUI : public Component {
  public:
    float buttonPotisionLeft = 0;
    float buttonPotisionTop = 0;
    float buttonWidth = 0;
    float buttonHeight = 0;
    float cameraHeight = 0;
    float cameraDistance = 0;
    std::vector<std::string> action;

    static constexpr std::size_t kMaxCreatures = 10;

    static void describe(ClassBuilder<OozeGUI>& c) {
        c.field("buttonPotisionLeft", &OozeGUI::buttonPotisionLeft)
            .field("buttonPotisionTop", &OozeGUI::buttonPotisionTop)
            .field("buttonWidth", &OozeGUI::buttonWidth)
            .field("buttonHeight", &OozeGUI::buttonHeight)
            .field("cameraHeight", &OozeGUI::cameraHeight)
            .field("cameraDistance", &OozeGUI::cameraDistance)
            .field("action", &OozeGUI::action);
    }

    std::int32_t focus_index() const { return focusTargetIndex; }
    Object* focus() const { return focusTarget.try_get(); }
    std::size_t creatures() const { return target.size(); }

  protected:
    void on_created() override;
    void on_first_active() override;
    void on_frame() override;
    void on_gui() override;

  private:
    void change_focus();

    ObjectRef focusTarget;
    std::vector<ObjectRef> target;
    std::vector<CompRef<Animator>> animator;
    std::int32_t focusTargetIndex = 0;
};

}  // namespace zd::game
