#pragma once
// The main menu's buttons: the main panel, mode selection (story or chapter)
// and the chapter cards. Every operation plays the click sound first.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/sprite_asset.h"
#include "engine/ui/button.h"

namespace zd::game {

class Main_Menu : public Component {
  public:
    ObjectRef Loading;
    ObjectRef soundbutton;
    ObjectRef mainMenu;
    ObjectRef Mode_Sel;
    ObjectRef Loading_Main;
    ObjectRef Chapter_Sel;
    ObjectRef StoryHighlight;
    ObjectRef ChapterHighlight;
    CompRef<Button> Next;
    // 0: the muted icon, 1: the playing icon.
    std::vector<std::shared_ptr<SpriteAsset>> Soundsprites;
    CompRef<AudioSource> audio;
    CompRef<AudioSource> bg;
    // 0 = music playing, 1 = muted; not stored, every visit starts afresh.
    std::int32_t counter = 0;

    void Play_Button();
    void RateUs_Button();
    void MoreGames_Button();
    void Sound_Button();
    void Story_Button();
    void Chapter_Button();
    void Next_Button();
    void Chapter_Back();
    void ModeSel_Back();
    void Chap1();
    void Chap2();
    void Chap3();
    void Chap4();

    static void describe(ClassBuilder<Main_Menu>& c);

    // The sound button shows the muted icon while the toggle mutes the music
    // or the grown-ups' music volume is 0, the playing icon otherwise.
    void refresh_sound_icon();

  protected:
    void on_first_active() override;

  private:
    void click();
    void show_sound_icon(std::size_t index);
    void play_chapter(std::int32_t chapter, bool with_ad);
};

}  // namespace zd::game
