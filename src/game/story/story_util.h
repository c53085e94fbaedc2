#pragma once
// Small steps the story classes share.
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace zd {
class Animator;
class Component;
class Object;
class World;
}  // namespace zd

namespace zd::game::story {

// The animator on the object or, for models that keep it lower down, on its
// first descendant that has one. nullptr (with one warning) for an empty ref.
Animator* animator_of(const ObjectRef& holder);
// Plays a state (kept where it is when it already plays); nothing without an animator.
void play_state(Animator* animator, std::string_view state);

// A copy of a celebration template at a world pose, with no parent. The
// template is expected to end or remove itself.
void spawn_at(const ObjectRef& original, const ObjectRef& where);

// Deferred destruction through a handle; nothing when it is already gone.
void destroy(const ObjectRef& target);

// Turns one object's world rotation to match another's.
void copy_rotation(const ObjectRef& target, const Object& from);

// Turns a to face b and b to face a, both kept upright.
void face_each_other(const ObjectRef& a, const ObjectRef& b);
// Turns target to face the one it listens to, kept upright.
void face(const ObjectRef& target, const ObjectRef& at);

// A ride's talk begins: the chosen child ("Player" 1 the girl, 2 the boy) and
// the one they talk to turn to each other, and the child's talking figure
// plays "idle1" (anim keeps its animator). Any other value: nobody turns.
struct TalkPair {
    const ObjectRef& partner;
    const ObjectRef& child;
    const ObjectRef& figure;
};
void begin_talk(World& world, TalkPair girl, TalkPair boy, CompRef<Animator>& anim);

// A station closes down for its sequence: controls hidden, its prompt
// destroyed, its objective entry hidden, its trigger off, its markers hidden;
// then the fade panel's image on and the fade going dark.
void close_down_and_fade(Component& station, const ObjectRef& controls, const ObjectRef& prompt,
                         const ObjectRef& task, const ObjectRef& fade, CompRef<Animator>& anim);

// Switches the image on the panel's own object on or off.
void set_image(const ObjectRef& panel, bool on);
// The fade panel goes dark: its "FadeOut" off and its "Fade In" played.
// anim is left holding the panel's animator for the fade out.
void fade_dark(const ObjectRef& panel, CompRef<Animator>& anim);
// ...and clears again.
void fade_clear(const CompRef<Animator>& anim);

// The control that holds the UI selection (the button just pressed) goes
// inactive, so a leave button cannot be pressed twice.
void hide_selected_control(World& world);

// A ride's or view's more-time panel: shown with its two buttons, play frozen.
void show_more_time(World& world, const ObjectRef& panel, const ObjectRef& leave,
                    const ObjectRef& go_on);
// Going on from it: panel away, play on, the end button shown, one interstitial asked for.
void earn_time(World& world, const ObjectRef& panel, const ObjectRef& end_button);

}  // namespace zd::game::story
