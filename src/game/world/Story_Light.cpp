/*
 * Works out once a frame which moment holds and writes the matching light and sky to the sun and
 * the active camera. A change of moment stores the mood on show as the start and the new one as
 * the goal, and later frames blend between them. The mood on show is kept in now_, so it serves
 * both as the next blend's start and as the source of values a moment lacks.
 */
#include "game/world/Story_Light.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace zd::game {

void Story_Light::describe(ClassBuilder<Story_Light>& c) {
    c.field("sun", &Story_Light::sun)
        .field("moments", &Story_Light::moments)
        .field("sunColours", &Story_Light::sunColours)
        .field("intensities", &Story_Light::intensities)
        .field("ambients", &Story_Light::ambients)
        .field("skies", &Story_Light::skies)
        .field("sunAngles", &Story_Light::sunAngles)
        .field("blend", &Story_Light::blend);
}

namespace {

Colour mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Null for an index outside the list, so the moment lists may differ in length.
template <class T>
const T* at(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)]
                                                            : nullptr;
}

}  // namespace

Story_Light::Mood Story_Light::mood_of(int i, const Mood& fallback) const {
    Mood m = fallback;
    if (auto* c = at(sunColours, i)) m.sun = *c;
    if (auto* f = at(intensities, i)) m.intensity = *f;
    if (auto* c = at(ambients, i)) m.ambient = *c;
    if (auto* c = at(skies, i)) m.sky = *c;
    if (auto* a = at(sunAngles, i)) m.angle = quat(glm::radians(*a));
    return m;
}

void Story_Light::show(const Mood& m) {
    if (Light* l = sun.try_get()) {
        l->colour = m.sun;
        l->intensity = m.intensity;
        l->ambient = m.ambient;
        l->object().set_rotation(m.angle);
    }
    // Written each frame, so a camera that has just become the active one gets the sky too.
    if (Camera* cam = active_camera(world())) cam->clear_colour = m.sky;
}

void Story_Light::on_after_frame() {
    Light* l = sun.try_get();
    if (!have_now_) {
        // What the scene was made with stands for any value a moment leaves out.
        if (l)
            now_ = {
                l->colour, l->ambient, {0.62f, 0.85f, 1, 1}, l->intensity, l->object().rotation()};
        if (Camera* cam = active_camera(world())) now_.sky = cam->clear_colour;
        from_ = to_ = now_;
        have_now_ = true;
    }
    int pick = -1;
    // The search stops at the first active object, so list order decides when several are active.
    for (std::size_t i = 0; i < moments.size() && pick < 0; ++i)
        if (Object* o = moments[i].try_get(); o && o->active_in_hierarchy())
            pick = static_cast<int>(i);
    if (pick != current_) {
        // The first moment is there at once; later ones are eased to.
        const bool first = !picked_any_;
        picked_any_ = picked_any_ || pick >= 0;
        current_ = pick;
        // Starting from the mood on show keeps a change in mid-blend from jumping.
        from_ = now_;
        // With no moment active the goal is the present mood, so the light stays as it is.
        to_ = pick >= 0 ? mood_of(pick, now_) : now_;
        // A blend of zero or less goes straight to the goal, which also keeps it out of the
        // division below.
        eased_ = first || blend <= 0 ? 1.0f : 0.0f;
    }
    // Real time: the light settles under a frozen win screen too.
    if (eased_ < 1) eased_ = std::min(1.0f, eased_ + time().unscaled_delta / blend);
    if (eased_ >= 1) {
        now_ = to_;
        show(now_);
        return;
    }
    // Slow at both ends: eased_ 0.25 gives about 0.16, and 0.5 gives 0.5.
    const float t = eased_ * eased_ * (3 - 2 * eased_);
    now_.sun = mix(from_.sun, to_.sun, t);
    now_.ambient = mix(from_.ambient, to_.ambient, t);
    now_.sky = mix(from_.sky, to_.sky, t);
    now_.intensity = from_.intensity + (to_.intensity - from_.intensity) * t;
    now_.angle = glm::slerp(from_.angle, to_.angle, t);
    show(now_);
}

}  // namespace zd::game
