#include "game/rides/TrainManager.h"

#include "engine/core/object.h"
#include "game/core/keys.h"
#include "game/core/prefs.h"
#include "game/rides/FollowVertMid.h"

namespace zd::game {

void TrainManager::describe(ClassBuilder<TrainManager>& c) {
    c.field("TrainSound", &TrainManager::TrainSound)
        .field("speed", &TrainManager::speed)
        .field("speedupcheck", &TrainManager::speedupcheck)
        .field("speeddowncheck", &TrainManager::speeddowncheck)
        .field("stopcheck", &TrainManager::stopcheck)
        .op("SpeedUp", &TrainManager::SpeedUp)
        .op("SpeedDown", &TrainManager::SpeedDown)
        .op("Stop", &TrainManager::Stop)
        .op("onPointerUp", &TrainManager::onPointerUp)
        .op("SetSpeed", &TrainManager::SetSpeed)
        .op("SpeedChangeScrollBar", &TrainManager::SpeedChangeScrollBar)
        .op("CamChangeScrollBar", &TrainManager::CamChangeScrollBar);
}

void TrainManager::on_first_active() { TrainSound = object().get_component<AudioSource>(); }

void TrainManager::SetSpeed() {
    if (FollowVertMid::Instance) FollowVertMid::Instance->TrainSpeed = speed;
}

void TrainManager::on_frame() {
    AudioSource* sound = TrainSound.try_get();
    if (sound && sound->has_clip() && speed >= 0 && speed <= kBarPitch) sound->set_pitch(speed);
    // One change a frame, the first held button winning. Each stops at the
    // first value past its limit, so slowing down can end a step below zero.
    if (speedupcheck && speed <= kTopSpeed) {
        speed += kStep;
        SetSpeed();
        return;
    }
    if (speeddowncheck && speed >= 0) {
        speed -= kStep;
        SetSpeed();
        return;
    }
    if (stopcheck && speed >= 0) {
        speed -= kBrakeStep;
        SetSpeed();
    }
}

// The bar drives the track's speed directly; the buttons go on from speed.
void TrainManager::SpeedChangeScrollBar(float value) {
    if (AudioSource* sound = TrainSound.try_get(); sound && sound->has_clip()) sound->set_pitch(value * kBarPitch);
    if (FollowVertMid::Instance) FollowVertMid::Instance->TrainSpeed = value * kBarSpeed;
}

void TrainManager::CamChangeScrollBar(float value) { write_float(world(), keys::kSide, value * kSideDegrees); }

}  // namespace zd::game
