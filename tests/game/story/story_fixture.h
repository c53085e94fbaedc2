#pragma once
// A chapter in memory: the settings store, one set of in-game screens with
// its Ui_Manager, and helpers to build scene objects and step game time in
// frames of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/store/settings_store.h"
#include "engine/ui/register.h"
#include "game/core/keys.h"
#include "game/screens/Ui_Manager.h"
#include "game/screens/register.h"
#include "game/story/register.h"

namespace zd::test {

inline void register_story_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_ui(r);
        register_anim(r);
        register_audio(r);
        register_physics(r);
        register_render(r);
        game::register_game_screens(r);
        game::register_game_story(r);
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

// An animator whose controller has just these states (each one second long).
inline Animator* add_animator(Object* o, std::initializer_list<const char*> states) {
    nlohmann::json j = {{"kind", "animator"}, {"states", nlohmann::json::array()}};
    for (const char* s : states) j["states"].push_back({{"name", s}, {"clip", {{"length", 1.0}}}});
    std::string error;
    auto* a = o->add_component<Animator>();
    a->controller = AnimatorController::from_json(j, &error);
    EXPECT_TRUE(a->controller) << error;
    return a;
}

inline nlohmann::json content_file(const std::string& name) {
    std::ifstream in(std::string(ZD_CONTENT_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    return nlohmann::json::parse(in, nullptr, false);
}

class StoryTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    StoryTest() {
        register_story_classes();
        world.trace().set_capture(true);
        store = &world.add_service<SettingsStore>(world);
        Object* screens = world.create_object("Screens");
        complete = obj("TaskComplete", screens, false);
        win = obj("YouWin", screens, false);
        hud = obj("Tasks", screens);
        ui = obj("UI", screens)->add_component<game::Ui_Manager>();
        ui->TaskComplete = complete;
        ui->YouWin = win;
        ui->Tasks = hud;
    }
    ~StoryTest() override { game::Ui_Manager::Instance = nullptr; }

    Object* obj(const std::string& name, Object* parent = nullptr, bool active = true) {
        Object* o = world.create_object(name, parent);
        o->set_active(active);
        return o;
    }

    void set_player(int v) { store->set_int(keys::kPlayer, v); }
    int tasks_done() const { return store->get_int(keys::kTask); }

    // Game seconds since mark(); steps go on in whole frames.
    void mark() { mark_ = world.time().game; }
    double since() const { return world.time().game - mark_; }
    // Runs frames until `t` game seconds after mark() have passed.
    void run_to(double t) {
        for (int guard = 0; since() < t - 1e-4 && guard < 100000; ++guard) world.frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }

    World world;
    SettingsStore* store = nullptr;
    Object* complete = nullptr;
    Object* win = nullptr;
    Object* hud = nullptr;
    game::Ui_Manager* ui = nullptr;

  private:
    double mark_ = 0;
};

// A step of a sequence observed around its moment: the state just before and
// just after `at` seconds.
constexpr double kJustBefore = -0.05;
constexpr double kJustAfter = 0.05;

}  // namespace zd::test
