#pragma once
// Frame timing. Game time = real frame time x time scale.
#include <cstdint>

namespace zd {

struct Time {
    static constexpr float kPhysicsStep = 0.02f;   // game seconds per physics step
    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;  // longer frames are clamped

    std::uint64_t frame = 0;      // frames begun so far
    float delta = 0;              // game seconds of this frame (0 at time scale 0)
    float unscaled_delta = 0;     // real seconds of this frame
    float smooth_delta = 0;       // smoothed game delta
    float time_scale = 1;
    // Something covers the window (a full-screen ad, the consent form): play
    // stands still as at time scale 0, and its sequences too, whatever their
    // wait, while the game's own time scale stays as the game set it.
    bool held = false;
    double game = 0;              // game seconds since start
    double real = 0;              // real seconds since start
    std::uint64_t physics_steps = 0;
    bool in_physics_step = false;
    // Game time moves this frame.
    bool runs() const { return time_scale > 0 && !held; }
    float step_delta() const { return in_physics_step ? kPhysicsStep : delta; }
};

}  // namespace zd
