/*
 * Times and plays an animal's sounds from a per-frame countdown. Each frame first checks whether
 * eating has just begun, then counts down to the next call, which is held back while the animal
 * moves. Both sounds go through one function that checks the voice and the listener's distance.
 * Waits, picks and pitch draw on one generator seeded from the object's path.
 */
#include "game/world/Animal_Calls.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/world/RandomMotion.h"

namespace zd::game {

void Animal_Calls::describe(ClassBuilder<Animal_Calls>& c) {
    c.field("calls", &Animal_Calls::calls)
        .field("eating", &Animal_Calls::eating)
        .field("minWait", &Animal_Calls::minWait)
        .field("maxWait", &Animal_Calls::maxWait)
        .field("hearing", &Animal_Calls::hearing);
}

// Unsigned overflow wraps by design. The top 24 bits fit a float exactly, so the result stays
// below 1.
float Animal_Calls::next_unit() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return float(rng_ >> 8) / float(1u << 24);
}

float Animal_Calls::next_wait() {
    // Bounds that are too small or reversed are raised, so a wait is at least half a second.
    float lo = std::max(0.5f, minWait), hi = std::max(lo, maxWait);
    return lo + (hi - lo) * next_unit();
}

void Animal_Calls::on_first_active() {
    // FNV-1a of the path: two animals of one kind call at different moments.
    std::uint32_t h = 2166136261u;
    for (char ch : object().path()) h = (h ^ std::uint8_t(ch)) * 16777619u;
    rng_ = h;
    // The first call comes sooner than the rest, so a visitor hears the pen early.
    wait_ = next_wait() * 0.4f;
}

void Animal_Calls::on_frame() {
    const RandomMotion* motion = object().get_component<RandomMotion>();
    const bool eats = motion && motion->myBehaviour == RandomMotion::Behaviour::eating;
    // Sounds once on the change to eating, and comes before the empty check so an animal without
    // calls still bites.
    if (eats && !was_eating_ && eating) call(eating);
    was_eating_ = eats;
    if (calls.empty()) return;
    wait_ -= time().delta;
    if (wait_ > 0) return;
    wait_ = next_wait();
    // An animal without RandomMotion counts as standing still.
    if (motion) {
        using B = RandomMotion::Behaviour;
        if (motion->myBehaviour != B::idle && motion->myBehaviour != B::eating) {
            wait_ = std::min(wait_, 1.5f);  // tries again soon after it stops
            return;
        }
    }
    // With three calls, 0.7 gives 2.1 and picks index 2.
    std::size_t pick = std::min(calls.size() - 1, std::size_t(next_unit() * float(calls.size())));
    call(calls[pick]);
}

void Animal_Calls::call(const std::shared_ptr<AudioClip>& clip) {
    AudioSource* voice = object().get_component<AudioSource>();
    AudioMixer* mixer = world().service<AudioMixer>();
    if (!clip || !voice || !mixer || !voice->active_and_enabled()) return;
    // A call out of earshot is dropped, not postponed: the next wait is already set.
    if (glm::length(object().position() - mixer->listener_position()) > hearing) return;
    voice->clip = clip;
    voice->pitch = 0.92f + 0.16f * next_unit();
    voice->play();
}

}  // namespace zd::game
