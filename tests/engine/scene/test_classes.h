/*
 * Supplies two components that tests load from scene files, and the setup needed before any load.
 * Each component's describe() binds text names to its members, and register_test_classes() enters
 * both in the global registry together with the render types. A test sets fields through the scene
 * data and then reads the public members directly.
 */
#pragma once
// Components with one field of every kind, for loading scenes in tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/register.h"
#include "engine/render/sprite_asset.h"

namespace zd::test {

class Counter : public Component {
public:
    int bumps = 0;
    int total = 0;
    void Bump() { ++bumps; }
    void Add(int n) { total += n; }
    static void describe(ClassBuilder<Counter>& c) { c.field("total", &Counter::total).op("Bump", &Counter::Bump).op("Add", &Counter::Add); }
};

class Holder : public Component {
public:
    // The order has to match the names given to enum_field below: "Walk" for 0, "Run" for 1.
    enum class Mode { Walk, Run };
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    vec3 offset{0};
    quat turn{1, 0, 0, 0};
    Colour tint;
    std::vector<std::int32_t> numbers;
    Mode mode = Mode::Walk;
    ObjectRef target;
    std::vector<ObjectRef> targets;
    CompRef<Counter> counter;
    CompRef<Counter> counter_explicit;
    std::shared_ptr<SpriteAsset> icon;
    std::vector<std::shared_ptr<SpriteAsset>> icons;
    Binding on_click;

    static void describe(ClassBuilder<Holder>& c) {
        c.field("flag", &Holder::flag)
            .field("count", &Holder::count)
            .field("speed", &Holder::speed)
            .field("label", &Holder::label)
            .field("offset", &Holder::offset)
            .field("turn", &Holder::turn)
            .field("tint", &Holder::tint)
            .field("numbers", &Holder::numbers)
            .enum_field("mode", &Holder::mode, {"Walk", "Run"})
            .field("target", &Holder::target)
            .field("targets", &Holder::targets)
            .field("counter", &Holder::counter)
            .field("counter_explicit", &Holder::counter_explicit)
            .field("icon", &Holder::icon)
            .field("icons", &Holder::icons)
            .field("on_click", &Holder::on_click);
    }
};

// Tests call this again and again on the one global registry, so adding a class twice has to be
// allowed.
inline void register_test_classes() {
    Registry& r = Registry::global();
    r.add<Counter>("Counter");
    r.add<Holder>("Holder");
    register_render(r);
    r.resolve_targets();
}

// ZD_SCENE_FIXTURES has to be a string literal, as it is joined to "/content" by the compiler.
inline std::string fixtures() { return ZD_SCENE_FIXTURES "/content"; }

}  // namespace zd::test
