/*
 * Runs the clothes-changing station as a chain of presses and timed calls. The prompt's press goes
 * through Interact_Function to change_clothes, which opens the wardrobe view;
 * Change_Clothes_button then dresses the display figure and the child, and BreakFast and Gameplay
 * follow by timer. The steps share the camera and child references, and each step that needs the
 * child asks chosen_player again instead of storing the answer. When the answer is neither boy nor
 * girl, the child-specific parts are skipped but the chain still runs to its end.
 */
#include "game/story/Change_Clothes.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/trace/log.h"
#include "game/core/prefs.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

namespace {

// These index Clothes, so the order of that list matters: swapping its two entries would swap the
// children's outfits.
constexpr std::size_t kBoyOutfit = 0;
constexpr std::size_t kGirlOutfit = 1;

}  // namespace

void Change_Clothes::describe(ClassBuilder<Change_Clothes>& c) {
    // The op names are the strings passed to invoke, so renaming one here means changing the
    // matching invoke call too.
    c.field("InteractButton", &Change_Clothes::InteractButton)
        .field("Boy", &Change_Clothes::Boy)
        .field("Girl", &Change_Clothes::Girl)
        .field("Player_Cam", &Change_Clothes::Player_Cam)
        .field("Controls", &Change_Clothes::Controls)
        .field("Second_Camera", &Change_Clothes::Second_Camera)
        .field("BoyCloths", &Change_Clothes::BoyCloths)
        .field("GirlClothes", &Change_Clothes::GirlClothes)
        .field("Task2", &Change_Clothes::Task2)
        .field("trials2", &Change_Clothes::trials2)
        .field("ViewCam", &Change_Clothes::ViewCam)
        .field("playerCam", &Change_Clothes::playerCam)
        .field("boyRend", &Change_Clothes::boyRend)
        .field("GirlRend", &Change_Clothes::GirlRend)
        .field("Task3", &Change_Clothes::Task3)
        .field("trials3", &Change_Clothes::trials3)
        .field("DummyGirl", &Change_Clothes::DummyGirl)
        .field("DummyBoy", &Change_Clothes::DummyBoy)
        .field("DummyBoyRend", &Change_Clothes::DummyBoyRend)
        .field("DummyGirlRend", &Change_Clothes::DummyGirlRend)
        .field("anim", &Change_Clothes::anim)
        .field("rend", &Change_Clothes::rend)
        .field("StarsSound", &Change_Clothes::StarsSound)
        .field("Stars", &Change_Clothes::Stars)
        .field("Breakfast_Checkpoint", &Change_Clothes::Breakfast_Checkpoint)
        .field("Clothes", &Change_Clothes::Clothes)
        .op("Interact_Function", &Change_Clothes::Interact_Function)
        .press_once()
        .op("Change_Clothes_button", &Change_Clothes::Change_Clothes_button)
        .op("change_clothes", &Change_Clothes::change_clothes)
        .op("cameraOff", &Change_Clothes::cameraOff)
        .op("BreakFast", &Change_Clothes::BreakFast)
        .op("Gameplay", &Change_Clothes::Gameplay);
}

// Runs when the station appears, whether or not the player has come yet.
void Change_Clothes::on_first_active() {
    invoke("cameraOff", 4.0f);
}

void Change_Clothes::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, InteractButton);
}
void Change_Clothes::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, InteractButton);
}

// Serves the station's opening view only; after the dressing, Gameplay makes the same camera
// switch itself.
void Change_Clothes::cameraOff() {
    playerCam.set_active(true);
    ViewCam.set_active(false);
}

void Change_Clothes::Interact_Function() {
    invoke("change_clothes", 0.0f);
}

void Change_Clothes::change_clothes() {
    InteractButton.set_active(false);
    Task2.set_active(false);
    Controls.set_active(false);
    trials2.set_active(false);
    Player_Cam.set_active(false);
    Second_Camera.set_active(true);
    // The child hidden here stays hidden until Gameplay, which reads the choice again to bring the
    // same one back.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerBoy) {
        BoyCloths.set_active(true);
        Boy.set_active(false);
    } else if (player == keys::kPlayerGirl) {
        GirlClothes.set_active(true);
        Girl.set_active(false);
    }
    // The wardrobe view's own button carries on from here.
}

void Change_Clothes::Change_Clothes_button() {
    const auto player = chosen_player(world());
    if (player == keys::kPlayerBoy)
        dress(BoyCloths, DummyBoy, DummyBoyRend, boyRend, kBoyOutfit);
    else if (player == keys::kPlayerGirl)
        dress(GirlClothes, DummyGirl, DummyGirlRend, GirlRend, kGirlOutfit);
    Task2.set_active(false);
    station::hide_ground_marker(object());
    if (AudioSource* s = StarsSound.get()) s->play();
    // These 2.0 s and the 1.5 s in BreakFast add up to the 3.5 s for which the dressed figure is
    // on show.
    invoke("BreakFast", 2.0f);
}

// Closes the wardrobe view and puts the outfit on two meshes: the display figure's, seen now, and
// the child's, seen once Gameplay shows the child again. With a single entry in Clothes, the boy's
// index 0 passes the size check while the girl's index 1 fails it; she gets the warning, and her
// figure still appears and animates.
void Change_Clothes::dress(const ObjectRef& wardrobe, const ObjectRef& figure,
                           const ObjectRef& figure_rend, const ObjectRef& child_rend,
                           std::size_t outfit) {
    wardrobe.set_active(false);
    playerCam.set_active(false);
    ViewCam.set_active(true);
    Second_Camera.set_active(false);
    figure.set_active(true);
    // A short outfit list leaves the clothes as they are instead of reading past its end.
    if (outfit < Clothes.size()) {
        put_on(figure_rend, Clothes[outfit]);
        put_on(child_rend, Clothes[outfit]);
    } else {
        log_warning("Change_Clothes: Clothes has no outfit " + std::to_string(outfit));
    }
    anim = story::animator_of(figure);
    story::play_state(anim.try_get(), "Looking Shoes");
    story::spawn_at(Stars, figure);
}

// Replaces material slot 0 and leaves further slots alone; a renderer with no materials gets the
// outfit as its first.
void Change_Clothes::put_on(const ObjectRef& mesh, const std::shared_ptr<MaterialAsset>& outfit) {
    Object* o = mesh.get();
    MeshRenderer* r = o ? o->get_component<MeshRenderer>() : nullptr;
    // Assigned before the null check, so a mesh without a renderer clears rend instead of leaving
    // it on the previous mesh.
    rend = r;
    if (!r) return;
    if (r->materials.empty())
        r->materials.push_back(outfit);
    else
        r->materials[0] = outfit;
}

void Change_Clothes::BreakFast() {
    Breakfast_Checkpoint.set_active(true);
    invoke("Gameplay", 1.5f);
}

void Change_Clothes::Gameplay() {
    // Switching off the station's own object does not end this call. The lines below must still
    // run, as they restore the cameras, the controls and the child.
    object().set_active(false);
    InteractButton.set_active(false);
    // Both figures go off without asking which was shown, so this also fits a run with no chosen
    // child.
    DummyBoy.set_active(false);
    DummyGirl.set_active(false);
    playerCam.set_active(true);
    ViewCam.set_active(false);
    Second_Camera.set_active(false);
    Task3.set_active(true);
    trials3.set_active(true);
    Player_Cam.set_active(true);
    station::complete_task();
    Controls.set_active(true);
    const auto player = chosen_player(world());
    if (player == keys::kPlayerBoy)
        Boy.set_active(true);
    else if (player == keys::kPlayerGirl)
        Girl.set_active(true);
}

}  // namespace zd::game
