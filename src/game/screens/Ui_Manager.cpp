#include "game/screens/Ui_Manager.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/trace/log.h"
#include "game/ads/Ads.h"
#include "game/core/prefs.h"
#include "game/screens/Level_Manager.h"

namespace zd::game {

Ui_Manager* Ui_Manager::Instance = nullptr;

namespace {

constexpr const char* kMenuScene = "Main_Menu";
constexpr float kEndScreenDelay = 2.0f;

void show_interstitial() {
    if (Ads::Calling) Ads::Calling->ShowAds();
}

}  // namespace

void Ui_Manager::describe(ClassBuilder<Ui_Manager>& c) {
    c.field("levelfailed", &Ui_Manager::levelfailed)
        .field("PauseMenu", &Ui_Manager::PauseMenu)
        .field("Exit_Menu", &Ui_Manager::Exit_Menu)
        .field("Tasks", &Ui_Manager::Tasks)
        .field("YouWin", &Ui_Manager::YouWin)
        .field("Loading", &Ui_Manager::Loading)
        .field("TaskComplete", &Ui_Manager::TaskComplete)
        .field("controls", &Ui_Manager::controls)
        .field("manager", &Ui_Manager::manager)
        .op("StopGame", &Ui_Manager::StopGame)
        .op("ContinueGame", &Ui_Manager::ContinueGame)
        .op("pause_Button", &Ui_Manager::pause_Button)
        .op("Resume_Button", &Ui_Manager::Resume_Button)
        .op("Restart_Button", &Ui_Manager::Restart_Button)
        .op("Exit_Button", &Ui_Manager::Exit_Button)
        .op("No_Button", &Ui_Manager::No_Button)
        .op("Yes_Button", &Ui_Manager::Yes_Button)
        .op("Chap1_Next_Button", &Ui_Manager::Chap1_Next_Button)
        .op("Chap2_Next_Button", &Ui_Manager::Chap2_Next_Button)
        .op("Chap3_Next_Button", &Ui_Manager::Chap3_Next_Button)
        .op("Chap4_Next_Button", &Ui_Manager::Chap4_Next_Button)
        .sequence("LevelFailed", &Ui_Manager::LevelFailed)
        .sequence("LevelPassed", &Ui_Manager::LevelPassed);
}

bool Ui_Manager::start_on(const ObjectRef& holder, std::string_view sequence) {
    Object* o = holder.get();
    if (!o) return false;
    auto* ui = o->get_component<Ui_Manager>();
    return ui && ui->start_sequence(sequence);
}

void Ui_Manager::complete_task() {
    if (Instance) Instance->StopGame();
}

// Set before any other component of the newly shown chapter gets its first
// frame, so the chapter's own stations complete their tasks here.
void Ui_Manager::on_created() {
    Instance = this;
}

void Ui_Manager::on_destroyed() {
    if (Instance == this) Instance = nullptr;
}

void Ui_Manager::StopGame() {
    if (read_int(world(), keys::kIsAdOff) != 0) {
        world().set_time_scale(1);
        TaskComplete.set_active(false);
        controls.set_active(true);
        Tasks.set_active(true);
    } else {
        TaskComplete.set_active(true);
        controls.set_active(false);
        Tasks.set_active(false);
        show_interstitial();
        world().set_time_scale(0);
    }
    write_int(world(), keys::kTask, read_int(world(), keys::kTask) + 1);
}

void Ui_Manager::ContinueGame() {
    world().set_time_scale(1);
    TaskComplete.set_active(false);
    controls.set_active(true);
    Tasks.set_active(true);
}

void Ui_Manager::pause_Button() {
    world().set_time_scale(0);
    controls.set_active(false);
    PauseMenu.set_active(true);
    Tasks.set_active(false);
}

void Ui_Manager::Resume_Button() {
    world().set_time_scale(1);
    controls.set_active(true);
    PauseMenu.set_active(false);
    Tasks.set_active(true);
    show_interstitial();
}

void Ui_Manager::Restart_Button() {
    world().set_time_scale(1);
    PauseMenu.set_active(false);
    levelfailed.set_active(false);
    YouWin.set_active(false);
    Exit_Menu.set_active(false);
    // The loading screen reloads the gameplay scene; "Level" is left alone,
    // so the same chapter starts again from its opening.
    Loading.set_active(true);
    show_interstitial();
}

void Ui_Manager::Exit_Button() {
    Exit_Menu.set_active(true);
}

void Ui_Manager::No_Button() {
    Exit_Menu.set_active(false);
}

void Ui_Manager::Yes_Button() {
    load_menu();
}

void Ui_Manager::load_menu() {
    // The menu puts the time scale back to 1 itself.
    if (auto* scenes = world().service<SceneManager>())
        scenes->load(kMenuScene);
    else
        log_warning("Ui_Manager: no scene manager to load the main menu");
}

void Ui_Manager::next_chapter(int chapter) {
    write_int(world(), keys::kLevel, chapter);
    world().set_time_scale(1);
    // The win screen stays as it is: it goes away with the finished chapter's
    // root, which the level manager switches off.
    manager = world().find_with_tag(Level_Manager::kTag);
    Object* m = manager.try_get();
    auto* levels = m ? m->get_component<Level_Manager>() : nullptr;
    if (!levels) return;
    switch (chapter) {
        case 2:
            levels->Start_Chap2();
            break;
        case 3:
            levels->Start_Chap3();
            break;
        case 4:
            levels->Start_Chap4();
            break;
        default:
            break;
    }
}

void Ui_Manager::Chap1_Next_Button() {
    next_chapter(2);
}
void Ui_Manager::Chap2_Next_Button() {
    next_chapter(3);
}
void Ui_Manager::Chap3_Next_Button() {
    next_chapter(4);
}

void Ui_Manager::Chap4_Next_Button() {
    // The story is over: back to the menu, with "Level" left at the last chapter.
    world().set_time_scale(1);
    load_menu();
}

Sequence Ui_Manager::end_screen(ObjectRef screen) {
    controls.set_active(false);
    // The world keeps running for these two seconds; only the controls are gone.
    co_await wait(kEndScreenDelay);
    world().set_time_scale(0);
    screen.set_active(true);
    Tasks.set_active(false);
    show_interstitial();
}

Sequence Ui_Manager::LevelFailed() {
    return end_screen(levelfailed);
}
Sequence Ui_Manager::LevelPassed() {
    return end_screen(YouWin);
}

}  // namespace zd::game
