/*
 * Fills the settings panel from the stored preferences and writes changes back one control at a
 * time. Gear_Button() asks through behind_gate(), and only its callback reaches open(), which
 * loads the controls and then shows the panel. After that each handler writes its own integer at
 * once, so Close_Button() has nothing to save and merely hides the panel.
 */
#include "game/settings/Grownups_Settings.h"

#include <cmath>

#include "engine/core/world.h"
#include "game/ads/AdIds.h"
#include "game/core/grownup_gate.h"
#include "game/core/player_settings.h"
#include "game/core/prefs.h"

namespace zd::game {

void Grownups_Settings::describe(ClassBuilder<Grownups_Settings>& c) {
    c.field("audio", &Grownups_Settings::audio)
        .field("menu", &Grownups_Settings::menu)
        .field("panel", &Grownups_Settings::panel)
        .field("music", &Grownups_Settings::music)
        .field("effects", &Grownups_Settings::effects)
        .field("reduceMotion", &Grownups_Settings::reduceMotion)
        .field("sizeMarks", &Grownups_Settings::sizeMarks)
        .op("Gear_Button", &Grownups_Settings::Gear_Button)
        .op("Close_Button", &Grownups_Settings::Close_Button)
        .op("Music_Volume", &Grownups_Settings::Music_Volume)
        .op("Effects_Volume", &Grownups_Settings::Effects_Volume)
        .op("Subtitle_Size_Button", &Grownups_Settings::Subtitle_Size_Button)
        .op("Reduce_Motion", &Grownups_Settings::Reduce_Motion);
}

void Grownups_Settings::Gear_Button() {
    if (AudioSource* a = audio.get()) a->play();
    // The callback may run long after this press, so it holds a handle instead of a raw this; if
    // the component is gone by then, try_get() gives null and nothing opens.
    CompRef<Grownups_Settings> self = this;
    behind_gate(AdIds::ParentalGate(), "the grown-ups' settings", [self] {
        if (Grownups_Settings* s = self.try_get()) s->open();
    });
}

void Grownups_Settings::open() {
    // The controls show what is stored; showing them stores nothing.
    World& w = world();
    if (Slider* s = music.get()) s->set_value_without_notify(float(music_volume(w)));
    if (Slider* s = effects.get()) s->set_value_without_notify(float(effects_volume(w)));
    if (Toggle* t = reduceMotion.get()) t->set_on_without_notify(reduce_motion(w));
    show_size(subtitle_size(w));
    panel.set_active(true);
}

void Grownups_Settings::Close_Button() {
    if (AudioSource* a = audio.get()) a->play();
    panel.set_active(false);
}

void Grownups_Settings::Music_Volume(float percent) {
    // The slider's float is rounded to the nearest whole percent, so 49.6 is stored as 50. The
    // write comes before apply_volumes(), which is handed only the world and no new value.
    write_int(world(), keys::kMusicVolume, std::int32_t(std::lround(percent)));
    apply_volumes(world());
    if (Main_Menu* m = menu.try_get()) m->refresh_sound_icon();
}

void Grownups_Settings::Effects_Volume(float percent) {
    write_int(world(), keys::kEffectsVolume, std::int32_t(std::lround(percent)));
    apply_volumes(world());
}

void Grownups_Settings::Subtitle_Size_Button(std::int32_t size) {
    if (AudioSource* a = audio.get()) a->play();
    // Any other size leaves here, after the click but before the write, so neither the stored size
    // nor the marks change.
    if (size != keys::kTextNormal && size != keys::kTextLarge && size != keys::kTextExtraLarge)
        return;
    write_int(world(), keys::kSubtitleSize, size);
    show_size(size);
}

// The size itself is the index into sizeMarks, so the marks must be listed in the order of the
// size values. With three marks, size 1 gives off, on, off; a size without a mark turns them all
// off.
void Grownups_Settings::show_size(std::int32_t size) {
    for (std::size_t i = 0; i < sizeMarks.size(); ++i)
        sizeMarks[i].set_active(std::int32_t(i) == size);
}

void Grownups_Settings::Reduce_Motion(bool on) {
    write_int(world(), keys::kReduceMotion, on ? 1 : 0);
}

}  // namespace zd::game
