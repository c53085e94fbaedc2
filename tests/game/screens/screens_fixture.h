#pragma once
// A gameplay world in memory: the settings store, the ads facade (its
// interstitial requests are counted from the event stream) and a set of
// in-game screens with their Ui_Manager.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "engine/ui/register.h"
#include "game/ads/Ads.h"
#include "game/core/keys.h"
#include "game/screens/Ui_Manager.h"
#include "game/screens/register.h"

namespace zd::test {

// Something else in the world that runs on game time: a delayed call counter.
class Ticker : public Component {
  public:
    int beeps = 0;
    static void describe(ClassBuilder<Ticker>& c) { c.op("Beep", &Ticker::Beep); }
    void Beep() { ++beeps; }
};

inline void register_screen_classes() {
    static bool done = [] {
        Registry::global().add<Ticker>("Ticker");
        register_ui(Registry::global());
        game::register_game_screens(Registry::global());
        Registry::global().add<game::Ads>("Ads");
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

// The objects of one in-game screen set, as a chapter root holds them.
struct Screens {
    Object* root = nullptr;
    Object* levelfailed = nullptr;
    Object* pause = nullptr;
    Object* exit = nullptr;
    Object* tasks = nullptr;
    Object* win = nullptr;
    Object* loading = nullptr;
    Object* complete = nullptr;
    Object* controls = nullptr;
    game::Ui_Manager* ui = nullptr;
};

class ScreensTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 0.02f;

    ScreensTest() {
        register_screen_classes();
        world.trace().set_capture(true);
        store = &world.add_service<SettingsStore>(world);
        world.create_object("AdsFacade")->add_component<game::Ads>();
    }
    ~ScreensTest() override { game::Ui_Manager::Instance = nullptr; }

    // Screens under parent (or a new root): overlays shown, screens hidden,
    // as a chapter starts.
    Screens make_screens(const std::string& name, Object* parent = nullptr) {
        Screens s;
        s.root = world.create_object(name, parent);
        auto child = [&](const char* n, bool on) {
            Object* o = world.create_object(n, s.root);
            o->set_active(on);
            return o;
        };
        s.levelfailed = child("LevelFailed", false);
        s.pause = child("PauseMenu", false);
        s.exit = child("ExitMenu", false);
        s.tasks = child("Tasks", true);
        s.win = child("YouWin", false);
        s.loading = child("Loading", false);
        s.complete = child("TaskComplete", false);
        s.controls = child("Controls", true);
        Object* holder = world.create_object("UI", s.root);
        s.ui = holder->add_component<game::Ui_Manager>();
        s.ui->levelfailed = s.levelfailed;
        s.ui->PauseMenu = s.pause;
        s.ui->Exit_Menu = s.exit;
        s.ui->Tasks = s.tasks;
        s.ui->YouWin = s.win;
        s.ui->Loading = s.loading;
        s.ui->TaskComplete = s.complete;
        s.ui->controls = s.controls;
        return s;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    // Interstitial requests made through the facade so far.
    int ads_requested() {
        int n = 0;
        for (auto& e : world.trace().of_kind("trace"))
            if (e["what"] == "Ads.ShowAds") ++n;
        return n;
    }
    float scale() const { return world.time_scale(); }
    std::int32_t key(std::string_view k) const { return store->get_int(k); }

    World world;
    SettingsStore* store = nullptr;
};

inline std::string screens_content() {
    return ZD_SCREENS_FIXTURES "/content";
}

}  // namespace zd::test
