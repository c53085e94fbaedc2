#pragma once
// A world with real trigger volumes: the physics service, the settings store
// in memory, the ads facade and one set of in-game screens. The player body
// is a kinematic capsule tagged "Player" that tests move in and out of boxes.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/register.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/register.h"
#include "engine/store/settings_store.h"
#include "game/ads/Ads.h"
#include "game/core/keys.h"
#include "game/screens/Ui_Manager.h"
#include "game/screens/register.h"
#include "game/tasks/register.h"

namespace zd::test {

inline void register_task_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_physics(r);
        register_render(r);
        register_anim(r);
        game::register_game_screens(r);
        game::register_game_tasks(r);
        r.add<game::Ads>("Ads");
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

class TasksTest : public ::testing::Test {
  public:                                   // table factories build stations through it
    static constexpr float kFrame = 0.02f;  // one frame = one physics step
    static constexpr vec3 kAway{50, 1, 0};

    TasksTest() {
        register_task_classes();
        world.trace().set_capture(true);
        store = &world.add_service<SettingsStore>(world);
        world.add_service<PhysicsWorld>();
        world.create_object("AdsFacade")->add_component<game::Ads>();
        ui = make_ui("Screens");
        player = make_body("Player", "Player");
    }
    ~TasksTest() override { game::Ui_Manager::Instance = nullptr; }

    // A Ui_Manager with every screen hidden and the overlays shown.
    game::Ui_Manager* make_ui(const std::string& name) {
        Object* root = world.create_object(name);
        auto* m = world.create_object("UI", root)->add_component<game::Ui_Manager>();
        auto screen = [&](const char* n, bool on) {
            Object* o = world.create_object(n, root);
            o->set_active(on);
            return ObjectRef(o);
        };
        m->levelfailed = screen("LevelFailed", false);
        m->PauseMenu = screen("PauseMenu", false);
        m->Exit_Menu = screen("ExitMenu", false);
        m->Tasks = screen("Tasks", true);
        m->YouWin = screen("YouWin", false);
        m->Loading = screen("Loading", false);
        m->TaskComplete = screen("TaskComplete", false);
        m->controls = screen("Controls", true);
        return m;
    }

    // A kinematic body far from everything.
    Object* make_body(const std::string& name, const std::string& tag) {
        Object* o = world.create_object(name);
        o->set_tag(tag);
        o->set_position(kAway);
        auto* capsule = o->add_component<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.6f;
        auto* rb = o->add_component<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        return o;
    }

    // A station object at pos with a 2 m trigger box, a ground marker and a
    // second child.
    template <class T>
    T* make_station(const std::string& name, vec3 pos = {0, 1, 0}) {
        Object* o = world.create_object(name);
        o->set_position(pos);
        auto* box = o->add_component<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        world.create_object("Marker", o);
        world.create_object("Second", o);
        return o->add_component<T>();
    }

    // A plain object, shown or hidden.
    Object* thing(const std::string& name, bool on) {
        Object* o = world.create_object(name);
        o->set_active(on);
        return o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    void walk_to(Object* body, vec3 where, int settle = 2) {
        body->set_position(where);
        frames(settle);
    }

    int ads_requested() {
        int n = 0;
        for (auto& e : world.trace().of_kind("trace"))
            if (e["what"] == "Ads.ShowAds") ++n;
        return n;
    }
    std::int32_t key(std::string_view k) const { return store->get_int(k); }

    World world;
    SettingsStore* store = nullptr;
    game::Ui_Manager* ui = nullptr;
    Object* player = nullptr;
};

}  // namespace zd::test
