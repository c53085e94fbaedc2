/*
 * Estimates the bike's speed from how far its object moves over the ground between frames, smooths
 * it, and drives both the wheel sound and the one-off sounds from it. on_enabled clears the state,
 * so the first frame after it only records a position.
 */
#include "game/world/Bike_Sounds.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace zd::game {

void Bike_Sounds::describe(ClassBuilder<Bike_Sounds>& c) {
    c.field("bell", &Bike_Sounds::bell)
        .field("brake", &Bike_Sounds::brake)
        .field("topSpeed", &Bike_Sounds::topSpeed);
}

void Bike_Sounds::on_enabled() {
    placed_ = false;
    rung_ = false;
    speed_ = fastest_ = 0;
}

void Bike_Sounds::ring(const std::shared_ptr<AudioClip>& clip) {
    auto sources = object().get_components<AudioSource>();
    if (sources.size() < 2 || !clip || !sources[1]->active_and_enabled()) return;
    sources[1]->clip = clip;
    sources[1]->play();
}

void Bike_Sounds::on_frame() {
    const float dt = time().delta;
    vec3 at = object().position();
    vec3 d = at - last_;
    last_ = at;
    if (!placed_ || !(dt > 0)) {
        placed_ = true;
        return;
    }
    if (!rung_) {
        rung_ = true;
        ring(bell);  // off we go
    }
    float moved = glm::length(vec2(d.x, d.z));
    float now = moved > 3.0f ? speed_ : moved / dt;  // a jump is no speed
    // Goes a share dt * 8 of the way to the new reading, 0.16 of it at dt 0.02; the cap at 1 keeps
    // a long frame from overshooting.
    speed_ += (now - speed_) * std::min(1.0f, dt * 8);
    fastest_ = std::max(fastest_, speed_);
    if (speed_ < 0.8f && fastest_ > 3.0f) {
        // Cleared so that one stop squeals once: the smoothed speed must pass 3 again first.
        fastest_ = 0;
        ring(brake);
    }
    auto sources = object().get_components<AudioSource>();
    if (sources.empty()) return;
    AudioSource* wheels = sources[0];
    float share = std::clamp(speed_ / std::max(topSpeed, 0.1f), 0.0f, 1.0f);
    wheels->set_volume(share);
    wheels->set_pitch(0.6f + 0.8f * share);
}

}  // namespace zd::game
