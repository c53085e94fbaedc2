#pragma once
// A world with Input, Screen, the UI system and the immediate GUI, one canvas
// at the reference resolution (one reference pixel = one screen pixel), and
// a receiver whose operations buttons bind to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace zd::test {

// Writes what its operations were called with.
class Receiver : public Component {
  public:
    std::vector<std::string> calls;
    UiSystem* ui = nullptr;
    void Hit() {
        Object* sel = ui ? ui->selected() : nullptr;
        calls.push_back("Hit selected=" + (sel ? sel->name() : std::string("none")));
    }
    void Down() { calls.push_back("Down"); }
    void Up() { calls.push_back("Up"); }
    void Value(float v) { calls.push_back("Value " + std::to_string(v)); }
    void Pick(int i) { calls.push_back("Pick " + std::to_string(i)); }
    void Changed() { calls.push_back("Changed"); }
    void Start() { calls.push_back("Start"); }  // starts a task: one click until shown again
    static void describe(ClassBuilder<Receiver>& c) {
        c.op("Hit", &Receiver::Hit)
            .op("Start", &Receiver::Start)
            .press_once()
            .op("Down", &Receiver::Down)
            .op("Up", &Receiver::Up)
            .op("Value", &Receiver::Value)
            .op("Pick", &Receiver::Pick)
            .op("Changed", &Receiver::Changed);
    }
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The registry is global while SetUp runs before each test, so the same types are
        // registered again and again.
        register_ui(Registry::global());
        Registry::global().add<Receiver>("Receiver");
        world.trace().set_capture(true);
        input = &world.add_service<Input>();
        screen = &world.add_service<Screen>();
        ui = &world.add_service<UiSystem>(world);
        gui = &world.add_service<Gui>(world);
        root = world.create_object("Canvas");
        canvas = root->add_component<Canvas>();
        Object* r = world.create_object("Receiver");
        receiver = r->add_component<Receiver>();
        receiver->ui = ui;
    }

    // An element pinned by its top-left corner to the canvas's top-left, at
    // x, y with size w x h (reference pixels).
    Object* element(const std::string& name, ScreenRect at, Object* parent = nullptr) {
        Object* o = world.create_object(name, parent ? parent : root);
        auto* r = o->add_component<UiRect>();
        // Both anchors at one point mean that the parent's size adds nothing, so sizeDelta is the
        // whole size.
        r->anchorMin = r->anchorMax = vec2(0);
        r->pivot = vec2(0);
        r->anchoredPosition = {at.x, at.y};
        r->sizeDelta = {at.w, at.h};
        return o;
    }
    Object* panel(const std::string& name, ScreenRect at, Object* parent = nullptr) {
        Object* o = element(name, at, parent);
        o->add_component<UiImage>();
        return o;
    }
    // A button whose click calls Receiver.Hit.
    Button* button(const std::string& name, ScreenRect at, Object* parent = nullptr) {
        Object* o = panel(name, at, parent);
        auto* b = o->add_component<Button>();
        b->onClick.push_back(bind("Hit"));
        return b;
    }
    Binding bind(const std::string& op) {
        Binding b;
        // The component stays unnamed; a test that wants one sets it on the result.
        b.target = &receiver->object();
        b.operation = op;
        return b;
    }

    void frame() { world.frame(1.0f / 50); }
    void down(vec2 p, int id = 0) {
        input->pointer_down(id, p);
        frame();
    }
    void up(vec2 p, int id = 0) {
        input->pointer_up(id, p);
        frame();
    }
    // Takes two frames, one for the down and one for the up.
    void click(vec2 p) {
        down(p);
        up(p);
    }
    // Moves the record out and leaves an empty one, so a second read in a row gives nothing.
    std::vector<std::string> calls() { return std::exchange(receiver->calls, {}); }

    // Holds the services and objects that the pointers below lead to, so they are good only as
    // long as it lives.
    World world;
    Input* input = nullptr;
    Screen* screen = nullptr;
    UiSystem* ui = nullptr;
    Gui* gui = nullptr;
    Object* root = nullptr;
    Canvas* canvas = nullptr;
    Receiver* receiver = nullptr;
};

}  // namespace zd::test
