/*
 * Drives a selection screen through one shared value, count. Left and Right write it, on_frame
 * reads it to glide this object to pointA or pointB, and Select_Button reads it to decide which
 * child celebrates and which player value is stored. FadeingOff after the first activation and
 * Level1 after a confirmation are delayed calls scheduled by name, so those strings must match the
 * ops in describe.
 */
#include "game/story/Target.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/core/player_settings.h"
#include "game/core/prefs.h"
#include "game/story/story_util.h"

namespace zd::game {

namespace {

constexpr float kFadeDelay = 2.0f;
constexpr float kOpeningDelay = 3.0f;

void play(const CompRef<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
}

}  // namespace

void Target::describe(ClassBuilder<Target>& c) {
    c.field("Offset", &Target::Offset)
        .field("FadeOff", &Target::FadeOff)
        .field("girl", &Target::girl)
        .field("boy", &Target::boy)
        .field("Stars", &Target::Stars)
        .field("Fade_In", &Target::Fade_In)
        .field("StartFade", &Target::StartFade)
        .field("Select", &Target::Select)
        .field("buttonSound", &Target::buttonSound)
        .field("StarsSound", &Target::StarsSound)
        .field("pointA", &Target::pointA)
        .field("pointB", &Target::pointB)
        .field("count", &Target::count)
        .field("Right_Button", &Target::Right_Button)
        .field("Left_Button", &Target::Left_Button)
        .field("Character_Select", &Target::Character_Select)
        .field("Level_1", &Target::Level_1)
        .op("Left", &Target::Left)
        .op("Right", &Target::Right)
        .op("Select_Button", &Target::Select_Button)
        .op("FadeingOff", &Target::FadeingOff)
        .op("Level1", &Target::Level1);
}

void Target::on_first_active() {
    invoke("FadeingOff", kFadeDelay);
}

void Target::FadeingOff() {
    FadeOff.set_active(false);
    StartFade.set_active(false);
}

void Target::on_frame() {
    // Made interactable every frame, so a second confirmation stays possible.
    if (Button* b = Select.get()) b->interactable = true;

    // Any count other than 0 or 1 leaves the rig where it stands.
    const ObjectRef* focus = nullptr;
    if (count == 1)
        focus = &pointA;
    else if (count == 0)
        focus = &pointB;
    else
        return;
    Object* point = focus->get();
    if (!point) return;

    // A fraction of the remaining way each frame: eases in, never overshoots.
    vec3 goal = point->position() + Offset;
    vec3 from = object().position();
    // With reduced motion the rig cuts straight to the child in focus.
    float t = reduce_motion(world()) ? 1.0f : std::min(kGlideRate * time().delta, 1.0f);
    // At 0.02 s a frame t is 5 * 0.02 = 0.1, so a gap of 10 shrinks to 9, then 8.1. A frame of 0.2
    // s or longer gives t = 1 and lands on the goal.
    object().set_position(from + (goal - from) * t);
}

// Hides its own button and shows the other, so that only the move still possible is offered.
void Target::Left() {
    count = 1;
    Left_Button.set_active(false);
    Right_Button.set_active(true);
    play(buttonSound);
}

void Target::Right() {
    count = 0;
    Right_Button.set_active(false);
    Left_Button.set_active(true);
    play(buttonSound);
}

// The choice is written at once, 3 s before Level1 shows the chapter, so it is already stored by
// then.
void Target::Select_Button() {
    if (count == 1) {
        story::play_state(story::animator_of(girl), "Girl Victory");
        story::spawn_at(Stars, girl);
        write_int(world(), keys::kPlayer, keys::kPlayerGirl);
    }
    if (count == 0) {
        story::play_state(story::animator_of(boy), "Boy Victory");
        story::spawn_at(Stars, boy);
        write_int(world(), keys::kPlayer, keys::kPlayerBoy);
    }
    play(StarsSound);
    Fade_In.set_active(true);
    invoke("Level1", kOpeningDelay);
}

// Only sets active flags, so a repeated call after a second confirmation ends in the same state.
void Target::Level1() {
    Level_1.set_active(true);
    Character_Select.set_active(false);
}

}  // namespace zd::game
