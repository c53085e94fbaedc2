/*
 * Switches between the menu's panels, keeps the sound toggle and starts a chapter. Play_Button
 * shows the first loading object; in mode selection a highlight marks the choice, and Next_Button
 * reads that highlight to go on to the story or to the chapter cards. Both ways end alike: a
 * chapter number stands in kLevel before Loading_Main is switched on. counter holds the mute
 * state, from which the mixer and the sound icon are set.
 */
#include "game/flow/Main_Menu.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "game/ads/Ads.h"
#include "game/core/player_settings.h"
#include "game/core/prefs.h"

namespace zd::game {

namespace {

// Does nothing while Ads::Calling is null, so the menu goes on without an ad.
void show_ad() {
    if (Ads* ads = Ads::Calling) ads->ShowAds();
}

}  // namespace

void Main_Menu::describe(ClassBuilder<Main_Menu>& c) {
    c.field("Loading", &Main_Menu::Loading)
        .field("soundbutton", &Main_Menu::soundbutton)
        .field("mainMenu", &Main_Menu::mainMenu)
        .field("Mode_Sel", &Main_Menu::Mode_Sel)
        .field("Loading_Main", &Main_Menu::Loading_Main)
        .field("Chapter_Sel", &Main_Menu::Chapter_Sel)
        .field("StoryHighlight", &Main_Menu::StoryHighlight)
        .field("ChapterHighlight", &Main_Menu::ChapterHighlight)
        .field("Next", &Main_Menu::Next)
        .field("Soundsprites", &Main_Menu::Soundsprites)
        .field("audio", &Main_Menu::audio)
        .field("bg", &Main_Menu::bg)
        .field("counter", &Main_Menu::counter)
        .op("Play_Button", &Main_Menu::Play_Button)
        .op("RateUs_Button", &Main_Menu::RateUs_Button)
        .op("MoreGames_Button", &Main_Menu::MoreGames_Button)
        .op("Sound_Button", &Main_Menu::Sound_Button)
        .op("Story_Button", &Main_Menu::Story_Button)
        .op("Chapter_Button", &Main_Menu::Chapter_Button)
        .op("Next_Button", &Main_Menu::Next_Button)
        .op("Chapter_Back", &Main_Menu::Chapter_Back)
        .op("ModeSel_Back", &Main_Menu::ModeSel_Back)
        .op("Chap1", &Main_Menu::Chap1)
        .op("Chap2", &Main_Menu::Chap2)
        .op("Chap3", &Main_Menu::Chap3)
        .op("Chap4", &Main_Menu::Chap4);
}

void Main_Menu::on_first_active() {
    if (Screen* screen = world().service<Screen>()) screen->keep_awake = true;
    // A chapter left from a frozen screen arrives here with time stopped.
    world().set_time_scale(1);
    // Every visit starts afresh, sound on, as the icon shows.
    if (AudioMixer* mixer = world().service<AudioMixer>()) mixer->set_muted(counter == 1);
    refresh_sound_icon();
}

void Main_Menu::click() {
    if (AudioSource* a = audio.get()) a->play();
}

void Main_Menu::Play_Button() {
    click();
    Loading.set_active(true);
    // In this menu only Play resets the stored task; choosing a chapter later writes kLevel alone.
    write_int(world(), keys::kTask, 0);
    show_ad();
}

void Main_Menu::RateUs_Button() {
    click();
    if (Ads* ads = Ads::Calling) ads->Show_Rating();
}

void Main_Menu::MoreGames_Button() {
    click();
    if (Ads* ads = Ads::Calling) ads->More_Games();
}

void Main_Menu::show_sound_icon(std::size_t index) {
    Object* button = soundbutton.get();
    if (!button) return;
    UiImage* image = button->get_component<UiImage>();
    // An index past the end of Soundsprites leaves the picture as it was.
    if (image && index < Soundsprites.size()) image->sprite = Soundsprites[index];
}

// With counter 0, a stored music volume of 0 shows sprite 0 and a volume of 40 shows sprite 1;
// with counter 1 it is sprite 0 whatever the volume. It needs calling again whenever either of
// them changes.
void Main_Menu::refresh_sound_icon() {
    if (counter == 1 || (counter == 0 && music_volume(world()) == 0))
        show_sound_icon(0);
    else if (counter == 0)
        show_sound_icon(1);
}

void Main_Menu::Sound_Button() {
    click();
    AudioMixer* mixer = world().service<AudioMixer>();
    // The icon silences the whole game, music, effects and clicks, until pressed again.
    if (counter == 0) {
        if (AudioSource* music = bg.get()) music->set_volume(0);
        if (mixer) mixer->set_muted(true);
        counter = 1;
        // counter is changed first, since the icon is chosen from it.
        refresh_sound_icon();
    } else if (counter == 1) {
        if (AudioSource* music = bg.get()) music->set_volume(1);
        if (mixer) mixer->set_muted(false);
        counter = 0;
        refresh_sound_icon();
    }
}

// One highlight goes on as the other goes off, so Next_Button finds a single choice; Next becomes
// pressable once a mode is chosen.
void Main_Menu::Story_Button() {
    click();
    StoryHighlight.set_active(true);
    ChapterHighlight.set_active(false);
    if (Button* next = Next.get()) next->interactable = true;
}

void Main_Menu::Chapter_Button() {
    click();
    ChapterHighlight.set_active(true);
    StoryHighlight.set_active(false);
    if (Button* next = Next.get()) next->interactable = true;
}

// With neither highlight on, only the click is heard. An existing kLevel is left alone, so story
// mode goes on from it.
void Main_Menu::Next_Button() {
    click();
    if (StoryHighlight.active_self()) {
        // Story mode opens the chapter reached, or chapter 1 the very first time.
        if (!has_key(world(), keys::kLevel)) write_int(world(), keys::kLevel, 1);
        Loading_Main.set_active(true);
        show_ad();
    }
    if (ChapterHighlight.active_self()) {
        Chapter_Sel.set_active(true);
        Mode_Sel.set_active(false);
    }
}

void Main_Menu::Chapter_Back() {
    click();
    Mode_Sel.set_active(true);
    Chapter_Sel.set_active(false);
}

// The highlights and Next keep their state, so the earlier choice still stands when mode selection
// is shown again.
void Main_Menu::ModeSel_Back() {
    click();
    mainMenu.set_active(true);
    Mode_Sel.set_active(false);
}

// The chapter is stored before Loading_Main goes on, so whatever runs from there can already read
// it.
void Main_Menu::play_chapter(std::int32_t chapter, bool with_ad) {
    click();
    write_int(world(), keys::kLevel, chapter);
    Loading_Main.set_active(true);
    if (with_ad) show_ad();
}

void Main_Menu::Chap1() {
    play_chapter(1, true);
}
void Main_Menu::Chap2() {
    play_chapter(2, read_int(world(), keys::kIsAdOff) == 0);
}
void Main_Menu::Chap3() {
    play_chapter(3, true);
}
void Main_Menu::Chap4() {
    play_chapter(4, true);
}

}  // namespace zd::game
