#pragma once
// The zoo train: walking up starts a short talk with the driver, then the
// prompt fades into the ride, where the player drives the train round its
// track. Eight seconds into the ride the more-time panel freezes play; going
// on asks for an interstitial, leaving fades back to walking play, sends the
// friends on to the crocodile pond and completes the task.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Train_Ride : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Gameplay;
    ObjectRef TrainRide;
    ObjectRef Task9;
    ObjectRef Exit_Button;
    ObjectRef Task10;
    ObjectRef Actors;
    ObjectRef fading;
    ObjectRef dummyBoy;
    ObjectRef dummygirl;
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef RideSubtitle1;
    ObjectRef RideSubtitle2;
    ObjectRef Controls;
    ObjectRef Boy2;
    ObjectRef Girl2;
    ObjectRef Follow_friends;
    ObjectRef trainActors;
    ObjectRef MoreTime;
    ObjectRef endbtn;
    ObjectRef ContinueBtn;
    CompRef<Animator> anim;

    static constexpr float kMoreTimeAfter = 8.0f;  // after boarding

    static void describe(ClassBuilder<Train_Ride>& c);

    void Interact_Functions();
    void More_Time();
    void Earn_Time();
    void End_Ride_Function();
    Sequence Ask_For_Ride();
    Sequence Start_Ride();
    Sequence Exit_Ride();

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
