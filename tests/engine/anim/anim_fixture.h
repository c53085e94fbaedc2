#pragma once
// A world with the anim classes and two small components to animate: one
// with a colour and a float, one with a text.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/anim/register.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/register.h"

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

// Stands in for the UI's image: the fade panel's controller animates "Image"."color".
struct PanelImage : Component {
    Colour color{0, 0, 0, 1};
    static void describe(ClassBuilder<PanelImage>& c) { c.field("color", &PanelImage::color); }
};

struct Skin : Asset {
    static constexpr const char* kKind = "material";
};

struct Body : Component {
    std::shared_ptr<Skin> material;
    static void describe(ClassBuilder<Body>& c) { c.field("material", &Body::material); }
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

// Once per run: registering a class again would replace the class
// information that live components point to.
inline void register_test_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    register_anim(r);
    register_physics(r);
    r.add<Tint>("Tint");
    r.add<Caption>("Caption");
    r.add<Hook>("Hook");
    r.add<PanelImage>("Image");
    r.add<Body>("Body");
}

inline std::shared_ptr<AnimatorController> controller(const nlohmann::json& j,
                                                      const AssetLoader& load = {}) {
    register_test_classes();
    std::string error;
    auto c = AnimatorController::from_json(j, &error, load);
    EXPECT_TRUE(c) << error;
    return c;
}

inline std::shared_ptr<Timeline> timeline(const nlohmann::json& j) {
    register_test_classes();
    std::string error;
    auto t = Timeline::from_json(j, &error);
    EXPECT_TRUE(t) << error;
    return t;
}

inline nlohmann::json content_file(const std::string& name) {
    std::ifstream in(std::string(ZD_CONTENT_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    return nlohmann::json::parse(in, nullptr, false);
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

    // An object (under parent) carrying an Animator with this controller.
    Animator* animated(const std::string& name, std::shared_ptr<AnimatorController> c,
                       Object* parent = nullptr) {
        Object* o = world.create_object(name, parent);
        auto* a = o->add_component<Animator>();
        a->controller = std::move(c);
        return a;
    }

    std::vector<nlohmann::json> events(const char* kind) { return world.trace().of_kind(kind); }

    World world;
};

}  // namespace zd::test
