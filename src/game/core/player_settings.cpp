/*
 * Turns raw stored values into usable settings: volumes are clamped, unknown text sizes become
 * normal, and apply_volumes passes the volumes on as fractions. Nothing is cached, so a changed
 * volume reaches the mixer only when apply_volumes runs again.
 */
#include "game/core/player_settings.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "game/core/prefs.h"

namespace zd::game {

namespace {

std::int32_t percent(World& world, std::string_view key) {
    // An absent key would read 0, which means silence, so absence is tested first. A stored 0
    // stays 0, while 130 becomes 100 and -5 becomes 0.
    if (!has_key(world, key)) return 100;
    return std::clamp(read_int(world, key), 0, 100);
}

}  // namespace

std::int32_t music_volume(World& world) {
    return percent(world, keys::kMusicVolume);
}

std::int32_t effects_volume(World& world) {
    return percent(world, keys::kEffectsVolume);
}

std::int32_t subtitle_size(World& world) {
    std::int32_t s = read_int(world, keys::kSubtitleSize);
    return s == keys::kTextLarge || s == keys::kTextExtraLarge ? s : keys::kTextNormal;
}

float subtitle_scale(std::int32_t size) {
    switch (size) {
        case keys::kTextLarge:
            return 1.25f;
        case keys::kTextExtraLarge:
            return 1.5f;
        default:
            return 1.0f;
    }
}

bool reduce_motion(World& world) {
    return read_int(world, keys::kReduceMotion) != 0;
}

void apply_volumes(World& world) {
    AudioMixer* mixer = world.service<AudioMixer>();
    if (!mixer) return;
    // The mixer is given a fraction: 45 percent becomes 0.45.
    mixer->set_group_volume(AudioGroup::Music, float(music_volume(world)) / 100.0f);
    mixer->set_group_volume(AudioGroup::Effects, float(effects_volume(world)) / 100.0f);
}

}  // namespace zd::game
