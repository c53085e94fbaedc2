#pragma once
// A world with the anim classes and two small components to animate: one
// with a colour and a float, one with a text.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/anim/register.h"
#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/reflect/registry.h"

namespace zd::test {

struct Tint : Component {
    Colour color{0, 0, 0, 1};
    float amount = 0;
    bool lit = false;
    static void describe(ClassBuilder<Tint>& c) {
        c.field("color", &Tint::color).field("amount", &Tint::amount).field("lit", &Tint::lit);
    }
};

struct Caption : Component {
    std::string text;
    static void describe(ClassBuilder<Caption>& c) { c.field("text", &Caption::text); }
};

// Counts how often its object has become active for the first time.
struct Hook : Component {
    int created = 0;
    int first_active = 0;
    static void describe(ClassBuilder<Hook>&) {}

protected:
    void on_created() override { ++created; }
    void on_first_active() override { ++first_active; }
};

inline void register_test_classes() {
    Registry& r = Registry::global();
    register_anim(r);
    r.add<Tint>("Tint");
    r.add<Caption>("Caption");
    r.add<Hook>("Hook");
}

class AnimWorld {
public:
    static constexpr float kFrame = 0.05f;

    AnimWorld() {
        register_test_classes();
        world.trace().set_capture(true);
    }

    // Runs frames of kFrame real seconds for about `seconds`.
    void run(float seconds) {
        int n = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }

    World world;
};

}  // namespace zd::test
