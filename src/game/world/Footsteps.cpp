/*
 * Adds up the ground distance its object covers and, each time a stride is full, picks a clip by
 * the name of what lies below and plays it. on_enabled forgets the last position and the part
 * stride but not the step count, so the first frame afterwards only records where the walker is.
 */
#include "game/world/Footsteps.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace zd::game {

namespace {
bool has(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}
}  // namespace

void Footsteps::describe(ClassBuilder<Footsteps>& c) {
    c.field("wood", &Footsteps::wood)
        .field("grass", &Footsteps::grass)
        .field("paving", &Footsteps::paving)
        .field("stride", &Footsteps::stride);
}

void Footsteps::on_enabled() {
    placed_ = false;
    walked_ = 0;
}

std::shared_ptr<AudioClip> Footsteps::surface_clip() const {
    PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics) return paving;
    QueryFilter f;
    f.triggers = false;
    f.ignore = &object();
    vec3 at = object().position();
    // Starts half a metre above the position so that ground level with it is still met, and ends
    // one metre below. Triggers and the walker's own object are left out, as they are not the
    // ground.
    auto hit = physics->raycast(at + vec3(0, 0.5f, 0), at - vec3(0, 1.0f, 0), f);
    if (!hit || !hit->collider) return paving;
    const std::string& name = hit->collider->object().name();
    // Tested before grass, so a name with both "Floor" and "Lawn" sounds as wood. The match is
    // case-sensitive.
    if (has(name, "Floor") && !has(name, "Path") && !has(name, "Drive")) return wood;
    if (has(name, "Grass") || has(name, "Lawn") || has(name, "Ground")) return grass;
    return paving;
}

void Footsteps::on_frame() {
    vec3 at = object().position();
    vec3 d = at - last_;
    last_ = at;
    if (!placed_) {
        placed_ = true;
        return;
    }
    float moved = glm::length(vec2(d.x, d.z));
    if (moved > 3.0f) return;  // put somewhere, not walked there
    walked_ += moved;
    if (walked_ < stride) return;
    // Keeps the part stride left over: with stride 0.7, 0.75 leaves 0.05. A frame that covers 1.5
    // sounds one step and leaves 0.1. The lower bound keeps a zero stride from making walked_ NaN.
    walked_ = std::fmod(walked_, std::max(stride, 0.05f));
    AudioSource* feet = object().get_component<AudioSource>();
    if (!feet || !feet->active_and_enabled()) return;
    std::shared_ptr<AudioClip> clip = surface_clip();
    if (!clip) return;
    // Counts only steps that reach play, so the two pitches alternate over the steps sounded.
    ++steps_;
    feet->clip = clip;
    feet->pitch = steps_ % 2 ? 0.96f : 1.04f;
    feet->play();
}

}  // namespace zd::game
