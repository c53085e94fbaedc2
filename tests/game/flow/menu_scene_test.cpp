// The menu scene as shipped, driven in process: the sound toggle's icon and
// volumes, the time scale on arrival, and the fake loading bar's last steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/run/session.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "game/flow/LoadScene.h"
#include "game/flow/Main_Loading.h"
#include "game/flow/Main_Menu.h"
#include "game/flow/Testing.h"

namespace zd::game {
namespace {

// Drives the shipped menu through a headless session: each fixture starts its own one in
// Main_Menu, presses and slides controls by their scene path, steps frames and then reads icons,
// volumes and services back from the world. The tests check first that the session started, since
// the constructor only keeps the result. Mute, time scale and the screen setting live in services
// that outlast a scene, so several tests load the menu again to see what a new visit resets. The
// loading bar test uses no session but builds a bare World of its own.
class MenuScene : public ::testing::Test {
  protected:
    MenuScene() {
        // Counts the fixtures of this process; with the process id it gives each its own data
        // directory, so a volume or level stored by one test can't show up in the next.
        static int run = 0;
        app::Options o;
        o.headless = true;
        o.scene = "Main_Menu";  // straight in: no facade, so no rating prompt over it
        o.data_dir = (std::filesystem::path(::testing::TempDir()) /
                      ("zd_menu_" + std::to_string(::getpid()) + "_" + std::to_string(run++)))
                         .string();
        session = std::make_unique<app::Session>(o);
        started = session->start();
    }

    World& world() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().frame(1.0f / 60);
    }
    Object& at(const char* path) {
        Object* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // An empty answer means the press was accepted. The two frames take the finger down and up
    // again, so the control has acted by the time this returns.
    void press(const char* path) {
        ASSERT_EQ(session->press(at(path)), "") << path;
        frames(2);
    }
    // A missing image or sprite gives an empty name, which fails the comparison instead of
    // crashing the test.
    std::string sound_icon() {
        auto* img = at("/Canvas/MainPanel/Sound").get_component<UiImage>();
        return img && img->sprite ? img->sprite->name : "";
    }
    // The volume of the source itself, apart from the mixer's mute; the toggle changes both, so
    // the tests check both.
    float music() { return at("/Audio/Music").get_component<AudioSource>()->volume; }
    Main_Menu& menu() { return *at("/Menu").get_component<Main_Menu>(); }

    std::unique_ptr<app::Session> session;
    bool started = false;
};

TEST_F(MenuScene, SoundToggleSwapsTheIconAndMutesEverything) {
    ASSERT_TRUE(started) << session->error();
    frames(1);
    // The state after each press, starting from sound on: counter 1 goes with the off icon, a
    // silent source and a muted mixer, counter 0 with the opposite.
    struct Step {
        std::int32_t counter;
        const char* icon;
        float music;
        bool muted;
    } steps[] = {
        {1, "sprites/menu/sound_off", 0, true},
        {0, "sprites/menu/sound_on", 1, false},
        {1, "sprites/menu/sound_off", 0, true},
    };
    EXPECT_EQ(sound_icon(), "sprites/menu/sound_on");
    EXPECT_EQ(music(), 1);
    AudioMixer* mixer = world().service<AudioMixer>();
    ASSERT_TRUE(mixer);
    EXPECT_FALSE(mixer->muted());
    for (const Step& s : steps) {
        press("/Canvas/MainPanel/Sound");
        EXPECT_EQ(menu().counter, s.counter);
        EXPECT_EQ(sound_icon(), s.icon);
        EXPECT_EQ(music(), s.music);
        EXPECT_EQ(mixer->muted(), s.muted);
    }
    // A new visit starts with the sound on, as its icon says.
    world().service<SceneManager>()->load("Main_Menu");
    // The load is only asked for above; the scene changes as frames are stepped, so objects must
    // be looked up anew afterwards.
    frames(2);
    EXPECT_FALSE(mixer->muted());
    EXPECT_EQ(sound_icon(), "sprites/menu/sound_on");
}

TEST_F(MenuScene, SoundToggleIgnoresAnUnknownStateAndEveryVisitStartsAfresh) {
    ASSERT_TRUE(started) << session->error();
    frames(1);
    // The toggle knows 0 (sound on) and 1 (sound off). With 2 a press must change neither the
    // counter, the icon nor the music.
    menu().counter = 2;
    press("/Canvas/MainPanel/Sound");
    EXPECT_EQ(menu().counter, 2);
    EXPECT_EQ(sound_icon(), "sprites/menu/sound_on");
    EXPECT_EQ(music(), 1);

    menu().counter = 0;
    press("/Canvas/MainPanel/Sound");
    // Makes sure there is a mute to reset; otherwise the checks after the load would pass without
    // proving anything.
    ASSERT_EQ(music(), 0);
    world().service<SceneManager>()->load("Main_Menu");
    frames(2);
    EXPECT_EQ(menu().counter, 0);
    EXPECT_EQ(sound_icon(), "sprites/menu/sound_on");
    EXPECT_EQ(music(), 1);
}

TEST_F(MenuScene, TheMusicVolumeAtZeroAndTheToggleAgreeOnTheIcon) {
    ASSERT_TRUE(started) << session->error();
    frames(1);
    const char* slider = "/Canvas/GrownUps/Panel/Card/Music";
    const char* off = "sprites/menu/sound_off";
    const char* on = "sprites/menu/sound_on";
    // The icon shows off while the music is at 0 or the toggle is muted. So unmuting at volume 0
    // stays off, and sliding to 30 while muted stays off until the next press unmutes.
    struct Step {
        const char* what;
        // 0 is a real slider position, so a negative number marks the toggle steps.
        float slide;  // < 0: press the toggle
        const char* icon;
    } steps[] = {
        {"music to 0", 0, off},     {"toggle mutes", -1, off}, {"toggle unmutes", -1, off},
        {"music to 50", 50, on},    {"toggle mutes", -1, off}, {"music to 30", 30, off},
        {"toggle unmutes", -1, on},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.slide < 0) {
            press("/Canvas/MainPanel/Sound");
        } else {
            // The panel covers the menu while it is open.
            press("/Canvas/MainPanel/Gear");
            ASSERT_EQ(session->slide(at(slider), s.slide), "");
            // Uncovers the toggle again, which the next step may need to press.
            press("/Canvas/GrownUps/Panel/Card/Close");
        }
        EXPECT_EQ(sound_icon(), s.icon);
    }
    // A visit that starts with the music at 0 shows it muted at once.
    press("/Canvas/MainPanel/Gear");
    // The last step left the toggle unmuted, so an off icon after the load can only come from the
    // music volume, which is kept from one visit to the next.
    ASSERT_EQ(session->slide(at(slider), 0), "");
    world().service<SceneManager>()->load("Main_Menu");
    frames(2);
    EXPECT_EQ(sound_icon(), off);
}

TEST_F(MenuScene, ArrivingFromAFrozenChapterPlaysAtNormalSpeedAndKeepsTheScreenAwake) {
    ASSERT_TRUE(started) << session->error();
    // Both settings start out wrong, so that the arrival has something to put right; a time scale
    // of 0 must not hold up the load either.
    world().service<Screen>()->keep_awake = false;
    world().set_time_scale(0);
    world().service<SceneManager>()->load("Main_Menu");
    frames(2);
    EXPECT_EQ(world().time_scale(), 1);
    EXPECT_TRUE(world().service<Screen>()->keep_awake);
}

TEST_F(MenuScene, DevelopmentShortcutsStoreTheChapterAndLoadAtOnce) {
    ASSERT_TRUE(started) << session->error();
    struct Case {
        const char* op;
        std::int32_t level;
    } cases[] = {{"Level1", 1}, {"Level2", 2}, {"Level3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // The case before this one ended in Main_Gameplay, so the menu is brought back at once,
        // without waiting for a frame.
        world().service<SceneManager>()->load_now(world(), "Main_Menu");
        Object* tools = world().create_object("Tools");
        auto* testing = tools->add_component<Testing>();
        ASSERT_TRUE(testing->call(c.op));
        // Checked before any frame is stepped: the level has to be stored by the time the new
        // scene comes up.
        EXPECT_EQ(world().service<SettingsStore>()->get_int("Level"), c.level);
        frames(1);  // no loading bar: the scene changes at the end of this frame
        EXPECT_EQ(world().service<SceneManager>()->current_scene(), "Main_Gameplay");
    }
}

TEST_F(MenuScene, LoadSceneLoadsTheSceneItIsGiven) {
    ASSERT_TRUE(started) << session->error();
    auto* loader = world().create_object("Loader")->add_component<LoadScene>();
    loader->sceneName = "Splash";
    loader->Load();
    frames(1);
    EXPECT_EQ(world().service<SceneManager>()->current_scene(), "Splash");
    // A scene that does not exist leaves the current one running.
    loader = world().create_object("Loader")->add_component<LoadScene>();
    loader->sceneName = "No_Such_Scene";
    loader->Load();
    frames(1);
    EXPECT_EQ(world().service<SceneManager>()->current_scene(), "Splash");
}

// The bar gains 0.3 a step: 333 steps make 99.9 and 334 make 100.2. A maximum of 100 caps the
// value at 100, while one of 1000 lets 100.2 show, yet both switch on step 335, so the switch goes
// by 100 and not by the slider's maximum.
TEST(MainLoading, FillsForThreeHundredThirtyFourStepsAndSwitchesOnTheNext) {
    struct Case {
        float max;
        float held;  // the bar's value once full
    } cases[] = {{100, 100}, {1000, 100.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        World w;
        Object* menu = w.create_object("Menu");
        Object* modes = w.create_object("Modes");
        modes->set_active(false);
        // The panel is brought to life only after its slider and both menus are set, so the loader
        // never runs with those fields empty.
        Object* panel = w.create_unborn("Loading");
        auto* bar = panel->add_component<Slider>();
        bar->maxValue = c.max;
        auto* loading = panel->add_component<Main_Loading>();
        loading->loadingSlider = bar;
        loading->ModeSelection = modes;
        loading->Menu = menu;
        w.bring_to_life(panel);
        for (int step = 1; step <= 334; ++step) {
            w.frame(0.02f);
            ASSERT_TRUE(panel->active_self()) << "step " << step;
        }
        EXPECT_NEAR(bar->value(), c.held, 0.01f);
        EXPECT_FALSE(modes->active_self());
        w.frame(0.02f);
        EXPECT_TRUE(modes->active_self());
        EXPECT_FALSE(panel->active_self());
        EXPECT_FALSE(menu->active_self());
    }
}

}  // namespace
}  // namespace zd::game
