#pragma once
// An animal that is heard: now and then, while it stands or eats, it calls
// (one of `calls`, picked at random, a little higher or lower each time)
// through the spatial AudioSource on its object, so it is louder near and
// comes from its side. It keeps quiet while it walks and while nobody is
// within `hearing` metres (the listener: the active camera); as it starts to
// eat, `eating` sounds (the bite). Its randomness
// is its own, seeded from its place in the scene, so the game's stays as it was.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Animal_Calls : public Component {
  public:
    std::vector<std::shared_ptr<AudioClip>> calls;
    std::shared_ptr<AudioClip> eating;  // heard as it starts to eat (the bite); null: none
    float minWait = 6;                  // seconds between calls, at least
    float maxWait = 14;                 // and at most
    float hearing = 35;                 // metres from the listener within which it calls

    static void describe(ClassBuilder<Animal_Calls>& c);

    float wait_left() const { return wait_; }

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    float next_wait();
    void call(const std::shared_ptr<AudioClip>& clip);
    float next_unit();  // 0..1

    std::uint32_t rng_ = 0;
    float wait_ = 0;
    bool was_eating_ = false;
};

}  // namespace zd::game
