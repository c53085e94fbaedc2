#pragma once
// A door or drawer that eases towards its open or closed pose. It starts
// closed at the pose it has when it first becomes active; "sandAnimOpen"
// flips the target and "sandAnimOn" switches the motion, which then runs
// for good: each frame it covers a fixed share of the remaining way, so a
// second toggle turns it round wherever it is.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class h004_openAnim_S : public Component {
  public:
    enum class enumType : int { Drawer = 0, Door = 1 };
    enum class enumDir : int { Left = 0, Right = 1, Middle = 2 };

    enumType Type = enumType::Drawer;
    enumDir Direction = enumDir::Left;
    bool open = false;
    bool animOn = false;
    float drawerRange = 1.2f;  // a drawer travels its collider's depth divided by this
    float doorRange = 90;      // degrees, relative to the parent, not to the closed angle

    static void describe(ClassBuilder<h004_openAnim_S>& c) {
        c.enum_field("Type", &h004_openAnim_S::Type, {"Drawer", "Door"})
            .enum_field("Direction", &h004_openAnim_S::Direction, {"Left", "Right", "Middle"})
            .field("open", &h004_openAnim_S::open)
            .field("animOn", &h004_openAnim_S::animOn)
            .field("drawerRange", &h004_openAnim_S::drawerRange)
            .field("doorRange", &h004_openAnim_S::doorRange)
            .op("sandAnimOpen", &h004_openAnim_S::sandAnimOpen)
            .op("sandAnimOn", &h004_openAnim_S::sandAnimOn);
    }

    // Flips the target; an AudioSource beside it (the hinge, the runners) sounds the move.
    void sandAnimOpen();
    void sandAnimOn(bool aOn) { animOn = aOn; }

    vec3 closed_position() const { return firstPosition; }
    quat closed_rotation() const { return firstRotation; }

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    void move_drawer(float t);
    void swing_door(float t);

    vec3 firstPosition{0};
    quat firstRotation{1, 0, 0, 0};
};

}  // namespace zd::game
