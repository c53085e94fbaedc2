#pragma once
// The train ride's speed control. Held buttons change the speed by a fixed
// step every frame (so the rate follows the frame rate); the speed scroll bar
// sets the track's speed directly; the engine sound's pitch follows the speed.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class TrainManager : public Component {
  public:
    CompRef<AudioSource> TrainSound;  // from the component's own object
    float speed = 0;
    bool speedupcheck = false;
    bool speeddowncheck = false;
    bool stopcheck = false;

    static constexpr float kStep = 0.02f;        // a frame of speed-up or slow-down
    static constexpr float kBrakeStep = 0.1f;    // a frame of braking
    static constexpr float kTopSpeed = 30.0f;
    static constexpr float kBarSpeed = 26.0f;    // the speed scroll bar at 1
    static constexpr float kBarPitch = 1.5f;     // the engine's pitch at the bar's 1
    static constexpr float kSideDegrees = 180;   // the camera scroll bar at 1

    static void describe(ClassBuilder<TrainManager>& c);

    void SpeedUp() { speedupcheck = true; }
    void SpeedDown() { speeddowncheck = true; }
    void Stop() { stopcheck = true; }
    void onPointerUp() { speedupcheck = speeddowncheck = stopcheck = false; }
    void SetSpeed();
    void SpeedChangeScrollBar(float value);
    void CamChangeScrollBar(float value);

  protected:
    void on_first_active() override;
    void on_frame() override;
};

}  // namespace zd::game
