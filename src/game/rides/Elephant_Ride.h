#pragma once
// The elephant ride: walking up starts a short talk, then the prompt boards
// the ride at once. Five seconds in, the more-time panel freezes play; going
// on asks for an interstitial, leaving fades back to walking play and opens
// the fruit stall.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Elephant_Ride : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Gameplay;
    ObjectRef ElephantGameplay;
    ObjectRef Task3;
    ObjectRef Exit_Button;
    ObjectRef Task4;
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
    ObjectRef BuyFood;
    ObjectRef MoreTime;
    ObjectRef endbtn;
    ObjectRef ContinueBtn;
    CompRef<Animator> anim;

    static constexpr float kMoreTimeAfter = 5.0f;

    static void describe(ClassBuilder<Elephant_Ride>& c);

    void Interact_Functions();
    void More_Time();
    void Earn_Time();
    void End_Ride_Function();
    Sequence Ask_For_Ride();
    Sequence Exit_Ride();

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
