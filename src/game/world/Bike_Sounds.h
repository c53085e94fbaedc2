#pragma once
// The bike heard as it is ridden: its object's first AudioSource loops the
// wheels, louder and higher the faster it goes; the second rings the bell as
// the ride starts and squeals the brake when the bike comes from speed to a
// stop.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Bike_Sounds : public Component {
  public:
    std::shared_ptr<AudioClip> bell;
    std::shared_ptr<AudioClip> brake;
    float topSpeed = 7;  // metres a second at which the wheels sound their loudest

    static void describe(ClassBuilder<Bike_Sounds>& c);

    float speed() const { return speed_; }

  protected:
    void on_enabled() override;
    void on_frame() override;

  private:
    void ring(const std::shared_ptr<AudioClip>& clip);

    vec3 last_{0};
    bool placed_ = false;
    bool rung_ = false;
    float speed_ = 0;
    float fastest_ = 0;  // since the last stop
};

}  // namespace zd::game
