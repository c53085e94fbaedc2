#pragma once
// Character selection: the camera rig glides to whichever child is in focus,
// left and right move the focus, confirming celebrates the child, stores the
// choice in "Player" and opens the chapter 3 s later.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {
class AudioSource;
class Button;
}  // namespace zd

namespace zd::game {

class Target : public Component {
  public:
    vec3 Offset{0};
    ObjectRef FadeOff;
    ObjectRef girl;
    ObjectRef boy;
    ObjectRef Stars;
    ObjectRef Fade_In;
    ObjectRef StartFade;
    CompRef<Button> Select;
    CompRef<AudioSource> buttonSound;
    CompRef<AudioSource> StarsSound;
    ObjectRef pointA;
    ObjectRef pointB;
    std::int32_t count = 0;  // 1 = the girl in focus, 0 = the boy
    ObjectRef Right_Button;
    ObjectRef Left_Button;
    ObjectRef Character_Select;
    ObjectRef Level_1;

    // How quickly the rig closes in on its goal, per second of game time.
    static constexpr float kGlideRate = 5.0f;

    static void describe(ClassBuilder<Target>& c);

    void Left();
    void Right();
    void Select_Button();
    void FadeingOff();
    void Level1();

  protected:
    void on_first_active() override;
    void on_frame() override;
};

}  // namespace zd::game
