#pragma once
// A world for the ambient components: physics for the finder's box, input,
// the screen and the immediate GUI, and a camera looking at the origin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"
#include "engine/ui/gui.h"
#include "engine/ui/register.h"
#include "engine/ui/ui_system.h"
#include "game/world/register.h"

namespace zd::test {

inline void register_ambient_classes() {
    static bool done = [] {
        Registry& r = Registry::global();
        register_physics(r);
        register_render(r);
        register_anim(r);
        register_ui(r);
        game::register_game_world(r);
        r.resolve_targets();
        return true;
    }();
    (void)done;
}

class AmbientTest : public ::testing::Test {
  public:
    static constexpr float kFrame = 0.02f;  // one frame = one physics step

    AmbientTest() {
        register_ambient_classes();
        world.trace().set_capture(true);
        input = &world.add_service<Input>();
        screen = &world.add_service<Screen>();
        world.add_service<UiSystem>(world);
        gui = &world.add_service<Gui>(world);
        physics = &world.add_service<PhysicsWorld>();
        Object* cam = world.create_object("Camera");
        cam->set_position({0, 8, -8});
        cam->look_at({0, 0, 0});
        camera = cam->add_component<Camera>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    // A click at a screen point: down this frame, up the next.
    void click(vec2 at) {
        input->pointer_down(1, at);
        frames(1);
        input->pointer_up(1, at);
        frames(1);
    }

    int logged(const std::string& text) {
        int n = 0;
        for (auto& e : world.trace().of_kind("log"))
            if (e["text"] == text) ++n;
        return n;
    }

    World world;
    Input* input = nullptr;
    Screen* screen = nullptr;
    Gui* gui = nullptr;
    PhysicsWorld* physics = nullptr;
    Camera* camera = nullptr;
};

// A controller with the creature demo's parameters and one empty state.
inline std::shared_ptr<AnimatorController> creature_controller() {
    auto c = std::make_shared<AnimatorController>();
    for (const char* b : {"Attack1", "Attack2", "Attack3", "TakeDamage", "Dead"})
        c->params.push_back({b, ParamType::Bool, 0});
    c->params.push_back({"h", ParamType::Float, 0});
    c->params.push_back({"v", ParamType::Float, 0});
    AnimLayer layer;
    layer.name = "Base";
    layer.states.push_back({"Idle", nullptr});
    c->layers.push_back(layer);
    return c;
}

}  // namespace zd::test
