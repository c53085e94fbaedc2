#pragma once
// The grown-ups' settings panel of the main menu, behind the gear button (and
// behind the parental gate when the build turns it on): music and effects
// volume, the size of subtitles, objectives and prompts, and "reduce motion".
// Each change is stored under its own key and applied at once; the next
// launch starts with what was stored.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/flow/Main_Menu.h"

namespace zd::game {

class Grownups_Settings : public Component {
  public:
    CompRef<AudioSource> audio;  // the click
    CompRef<Main_Menu> menu;     // whose sound icon follows the music volume
    ObjectRef panel;
    CompRef<Slider> music;    // 0..100
    CompRef<Slider> effects;  // 0..100
    CompRef<Toggle> reduceMotion;
    // One mark per subtitle size, shown on the chosen one.
    std::vector<ObjectRef> sizeMarks;

    void Gear_Button();
    void Close_Button();
    void Music_Volume(float percent);
    void Effects_Volume(float percent);
    void Subtitle_Size_Button(std::int32_t size);
    void Reduce_Motion(bool on);

    static void describe(ClassBuilder<Grownups_Settings>& c);

  private:
    void open();
    void show_size(std::int32_t size);
};

}  // namespace zd::game
