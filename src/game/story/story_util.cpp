/*
 * Holds steps that stations chain: finding and playing animators, turning figures to each other,
 * closing a station down, fading a panel and pausing play. fade_dark fills the animator handle
 * that fade_clear later uses, and show_more_time stops the time scale that earn_time starts again.
 * Looked-up objects and animators are null-checked, so a missing one skips its step and the
 * sequence goes on.
 */
#include "game/story/story_util.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/ads/Ads.h"
#include "game/core/prefs.h"
#include "game/tasks/station.h"

namespace zd::game::story {

Animator* animator_of(const ObjectRef& holder) {
    Object* o = holder.get();
    return o ? o->get_component_in_children<Animator>(true) : nullptr;
}

void play_state(Animator* animator, std::string_view state) {
    if (animator) animator->play(state);
}

void spawn_at(const ObjectRef& original, const ObjectRef& where) {
    Object* tmpl = original.get();
    Object* at = where.get();
    if (!tmpl || !at) return;
    at->world().instantiate(*tmpl, nullptr, at->position(), at->rotation());
}

void destroy(const ObjectRef& target) {
    if (Object* o = target.get()) o->destroy();
}

void copy_rotation(const ObjectRef& target, const Object& from) {
    if (Object* o = target.get()) o->set_rotation(from.rotation());
}

void face(const ObjectRef& target, const ObjectRef& at) {
    Object* t = target.get();
    Object* a = at.get();
    if (!t || !a) return;
    vec3 p = a->position();
    // Taking the target's own height keeps it upright: a target at (0, 0, 0) and a point at (3, 2,
    // 4) give p = (3, 0, 4), 5 units away.
    p.y = t->position().y;
    // Straight above or below, p falls on the target itself and there is no direction to look in,
    // so the rotation stays.
    if (glm::distance(p, t->position()) > 1e-4f) t->look_at(p);
}

void face_each_other(const ObjectRef& a, const ObjectRef& b) {
    face(a, b);
    face(b, a);
}

void begin_talk(World& world, TalkPair girl, TalkPair boy, CompRef<Animator>& anim) {
    const auto player = chosen_player(world);
    const TalkPair* pair = player == keys::kPlayerGirl ? &girl : player == keys::kPlayerBoy ? &boy : nullptr;
    if (!pair) return;
    face_each_other(pair->partner, pair->child);
    anim = animator_of(pair->figure);
    play_state(anim.try_get(), "idle1");
}

void close_down_and_fade(Component& station, const ObjectRef& controls, const ObjectRef& prompt,
                         const ObjectRef& task, const ObjectRef& fade, CompRef<Animator>& anim) {
    controls.set_active(false);
    destroy(prompt);
    task.set_active(false);
    station::disable_trigger(station.object());
    station::hide_markers(station.object());
    // The image goes on before the fade plays, or a panel with its image off would darken unseen.
    set_image(fade, true);
    fade_dark(fade, anim);
}

void set_image(const ObjectRef& panel, bool on) {
    if (Object* p = panel.get())
        if (auto* image = p->get_component<UiImage>()) image->set_enabled(on);
}

void fade_dark(const ObjectRef& panel, CompRef<Animator>& anim) {
    anim = animator_of(panel);
    if (Animator* a = anim.try_get()) {
        // An earlier fade_clear may have left "FadeOut" true, so it is reset before the dark state
        // plays.
        a->set_bool("FadeOut", false);
        a->play("Fade In");
    }
}

void fade_clear(const CompRef<Animator>& anim) {
    if (Animator* a = anim.try_get()) a->set_bool("FadeOut", true);
}

void hide_selected_control(World& world) {
    if (auto* ui = world.service<UiSystem>())
        if (Object* selected = ui->selected()) selected->set_active(false);
}

void show_more_time(World& world, const ObjectRef& panel, const ObjectRef& leave,
                    const ObjectRef& go_on) {
    panel.set_active(true);
    leave.set_active(true);
    go_on.set_active(true);
    // Play stands still until the scale is set again, which earn_time does.
    world.set_time_scale(0);
}

void earn_time(World& world, const ObjectRef& panel, const ObjectRef& end_button) {
    panel.set_active(false);
    // Set to 1 outright, not to a remembered earlier scale.
    world.set_time_scale(1);
    end_button.set_active(true);
    // Without an Ads instance play goes on with no interstitial.
    if (Ads* ads = Ads::Calling) ads->ShowAds();
}

}  // namespace zd::game::story
