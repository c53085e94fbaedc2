/*
 * Plays a click for each control press the UI system signals, joysticks excepted. The clip is
 * loaded on the first such press and kept for later ones.
 */
#include "game/core/button_sounds.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/trace/log.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"

namespace zd::game {

ButtonSounds::ButtonSounds(World& world) : world_(world) {
    if (UiSystem* ui = world.service<UiSystem>())
        ui->pressed.add([this](Selectable& c) { on_pressed(c); });
}

void ButtonSounds::on_pressed(Selectable& control) {
    if (dynamic_cast<Joystick*>(&control)) return;
    if (!looked_) {
        // Set before the lookup so that a missing clip is searched for, and warned about, once and
        // not at each press.
        looked_ = true;
        if (SceneManager* scenes = world_.service<SceneManager>()) {
            std::string error;
            clip_ = scenes->assets().get<AudioClip>(kClip, error);
            if (!clip_) log_warning("button sounds: " + error + "; presses stay silent");
        }
    }
    if (!clip_) return;
    if (AudioMixer* mixer = world_.service<AudioMixer>())
        mixer->play_one_shot(clip_, AudioGroup::Effects, kVolume);
    // Emitted whenever the clip exists, even if there is no mixer to play it.
    world_.trace().emit("sound", {{"path", control.object().path()}, {"clip", clip_->name}});
}

}  // namespace zd::game
