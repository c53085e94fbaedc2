#pragma once
// Moves its object along paths on the world's NavMesh, in game time: it
// speeds up by acceleration, turns by angularSpeed, and brakes so that it
// comes to rest stoppingDistance short of the path's end. Paths are computed
// at once, so a path is never pending.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_types.h"

namespace zd {

template <class C>
class ClassBuilder;
class NavMesh;
class Object;

class NavAgent : public Component {
  public:
    float speed = 3.5f;           // m/s
    float acceleration = 8.0f;    // m/s^2
    float angularSpeed = 120.0f;  // degrees/s
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    bool autoBraking = true;

    // A path from the object to target into path, without following it.
    NavPathStatus compute_path(vec3 target, NavPath& path) const;
    // False when every compute_path from where the object stands is Invalid.
    bool path_can_start() const;
    // Follows a path to target (to its reachable end when Partial) and lifts a
    // stop(). False when there is no path at all; the old path is kept then.
    bool set_destination(vec3 target);
    // Follows a path made by compute_path. False when it is Invalid.
    bool set_path(const NavPath& path);
    // Where the current path ends, or the last target asked for.
    vec3 destination() const;
    // Along the path from the object to its end; 0 without a path.
    float remaining_distance() const;
    bool path_pending() const { return false; }
    bool has_path() const { return !path_.corners.empty(); }
    NavPathStatus path_status() const { return path_.status; }
    const NavPath& path() const { return path_; }
    vec3 velocity() const { return velocity_; }

    // Halts where it stands (velocity 0) and keeps the path.
    void stop();
    void resume();
    bool is_stopped() const { return stopped_; }
    void set_stopped(bool on) { on ? stop() : resume(); }
    // Drops the path; the agent stays where it is.
    void reset_path();
    // Moves the object to the mesh point nearest p and drops the path.
    bool warp(vec3 p);

    static void describe(ClassBuilder<NavAgent>& c);

  protected:
    void on_frame() override;

  private:
    NavMesh* mesh() const;
    void advance(float dt);
    vec3 on_mesh() const;  // the object's position less its height above the mesh
    // remaining_distance() from there, the path's corner_ ahead.
    float remaining_from(vec3 from) const;

    NavPath path_;
    std::size_t corner_ = 0;  // next corner to reach
    std::vector<float> legs_;  // legs_[i]: from corner i - 1 to corner i (legs_[0] = 0)
    // The last remaining_distance() and what it was worked out from: asked
    // again from the same place towards the same corner of the same path, it
    // is the same sum (the end of a step, the walker's look, the next frame).
    mutable bool remaining_kept_ = false;
    mutable vec3 remaining_from_{0};
    mutable std::size_t remaining_corner_ = 0;
    mutable float remaining_ = 0;
    // The last turn and what it was worked out from, and the last rotation
    // stored. Walking straight, an agent often heads the same way to the bit
    // frame after frame, and once it faces that way a turn stores the rotation
    // it already has.
    struct Turn {
        bool kept = false;
        vec3 flat{0};           // the heading asked for
        quat want{1, 0, 0, 0};  // look_rotation of it
        quat from{1, 0, 0, 0};  // the rotation before the turn
        float max_degrees = 0;
        quat to{1, 0, 0, 0};    // rotate_towards(from, want, max_degrees)
        bool stored = false;
        quat stored_to{1, 0, 0, 0};   // the rotation last stored
        const Object* parent = nullptr;
        quat parent_rot{1, 0, 0, 0};  // the parent's rotation then (identity without one)
        quat local{1, 0, 0, 0};       // the local rotation it came to
    };
    void turn(vec3 flat, float max_degrees);

    Turn turn_;
    vec3 velocity_{0};
    vec3 destination_{0};
    float y_offset_ = 0;
    bool stopped_ = false;
};

}  // namespace zd
