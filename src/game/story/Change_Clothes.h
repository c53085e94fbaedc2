#pragma once
// Changing clothes: a wardrobe view of the chosen child, a display figure in
// the new outfit for 3.5 s, then the child comes back wearing it, the
// breakfast station is up and the task completes.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/render/material_asset.h"

namespace zd {
class AudioSource;
class MeshRenderer;
}  // namespace zd

namespace zd::game {

class Change_Clothes : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef Player_Cam;
    ObjectRef Controls;
    ObjectRef Second_Camera;
    ObjectRef BoyCloths;
    ObjectRef GirlClothes;
    ObjectRef Task2;
    ObjectRef trials2;
    ObjectRef ViewCam;
    ObjectRef playerCam;
    ObjectRef boyRend;
    ObjectRef GirlRend;
    ObjectRef Task3;
    ObjectRef trials3;
    ObjectRef DummyGirl;
    ObjectRef DummyBoy;
    ObjectRef DummyBoyRend;
    ObjectRef DummyGirlRend;
    CompRef<Animator> anim;      // the display figure's
    CompRef<MeshRenderer> rend;  // the renderer last dressed
    CompRef<AudioSource> StarsSound;
    ObjectRef Stars;
    ObjectRef Breakfast_Checkpoint;
    std::vector<std::shared_ptr<MaterialAsset>> Clothes;  // [0] the boy's outfit, [1] the girl's

    static void describe(ClassBuilder<Change_Clothes>& c);

    void Interact_Function();
    void Change_Clothes_button();
    void change_clothes();
    void cameraOff();
    void BreakFast();
    void Gameplay();

  protected:
    void on_first_active() override;
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;

  private:
    void dress(const ObjectRef& wardrobe, const ObjectRef& figure, const ObjectRef& figure_rend,
               const ObjectRef& child_rend, std::size_t outfit);
    void put_on(const ObjectRef& mesh, const std::shared_ptr<MaterialAsset>& outfit);
};

}  // namespace zd::game
