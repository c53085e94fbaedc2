#pragma once
// The story bot as a restless child. Between the story's steps (a task done,
// a chapter begun), once the child can walk again, it does a few things a
// child does before it plays on: walks off the path, runs into a fence or to
// the water's edge, opens the pause menu (sometimes the exit question too)
// and goes back, taps a button that is not on the story's way, or puts the
// game in the background and comes back. The story waits meanwhile; every
// choice comes from the seed, so a seed plays the same way every time.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/bot/ui_look.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

namespace zd {
class Button;
class Collider;
class Input;
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

class RestlessChild {
  public:
    using Note = std::function<void(const std::string&)>;

    explicit RestlessChild(std::uint64_t seed) : random_(seed) {}

    // A step of the story is done: restless again once play is free.
    void story_step() { armed_ = true; }
    // One frame, before the story bot's own turn. True while the child is
    // busy with something of its own: the story bot then leaves this frame be.
    bool act(World& world, UiLook& look, const Note& note);
    bool busy() const { return episode_; }

  private:
    enum class Antic { None, Wander, Charge, Pause, Tap, Background, Return };

    void begin_next(World& world, UiLook& look, const Note& note);
    void wander(World& world, Object& player, const Note& note);
    void charge(World& world, Object& player, const Note& note);
    void pause(World& world, UiLook& look, const Note& note);
    void tap(World& world, UiLook& look, const Note& note);
    void background(World& world, const Note& note);
    // After the last antic, back to where the episode began: the story's way
    // goes on from a place the story bot walked to itself.
    void go_back(World& world, Object& player, const Note& note);
    // Pushes the stick from the body towards target and notes whether it
    // moved (stuck_frames_); the flat distance left.
    float head_for(World& world, Input& input, Object& player, vec3 target);
    void finish(World& world);
    // Water that has come within reach of the body for the first time: a
    // child who sees the pond goes to its edge, whatever step it is at.
    bool new_water_near(World& world, const Object& player);
    // A button a player can see and reach now that is bound to op, or null.
    Button* seen(World& world, UiLook& look, const std::string& op);

    Random random_;
    bool armed_ = false;
    bool to_water_ = false;  // the episode begins at the water's edge
    bool episode_ = false;   // between a step's first antic and the way back
    int antics_left_ = 0;
    Antic antic_ = Antic::None;
    int stage_ = 0;
    int frames_ = 0;   // frames left of the current stage
    vec3 heading_{0};  // wander: the way it walks
    vec3 target_{0};   // charge: where it runs
    std::string target_name_;
    vec3 last_place_{0};
    vec3 home_{0};                        // where the episode began
    bool walked_ = false;                 // the episode took the body off somewhere
    int waited_ = 0;                      // frames the way back has waited for the controls
    std::vector<const Collider*> water_;  // every water volume, as found at water_shape_
    std::uint64_t water_shape_ = ~std::uint64_t{0};
    std::set<const Collider*> water_seen_;  // those the child has been near
    int stuck_frames_ = 0;                  // charge: frames the body has not moved
    std::string undo_;                      // tap: the operation that takes it back
};

}  // namespace zd::app::bot
