// Pens and fences written as sizes: what the shipped prefabs compile into.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/nav/register.h"
#include "engine/physics/register.h"
#include "engine/render/model_asset.h"
#include "engine/render/register.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/scene_compiler.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

// Compiles small scenes that place the shipped pen and fence prefabs, then inspects the resulting
// plan without running a world. Each test passes its objects as JSON text to compile(), which
// stores them as a scene and returns the plan, or null with the errors filled in. The plan is a
// flat list of nodes linked by parent index, so node() finds one by path and vec3_field() reads a
// written value from its components. Geometry that the prefabs generate is checked against sizes
// worked out by hand.
class PenTest : public ::testing::Test {
  protected:
    PenTest() : store(ZD_CONTENT_DIR), assets(store), compiler(store, assets) {
        // The registry is global but a fixture is built for each test, so a function-local static
        // registers the classes once per process. Targets are resolved last, when every class is
        // in.
        static bool done = [] {
            Registry& r = Registry::global();
            register_physics(r);
            register_render(r);
            register_render_assets();
            register_nav(r);
            game::register_game_world(r);
            r.resolve_targets();
            return true;
        }();
        (void)done;
    }
    ScenePlanPtr compile(const std::string& objects, ContentErrors& errors) {
        store.put("scenes/Pen_Test.json", R"({"objects": [)" + objects + "]}");
        return compiler.scene_file("scenes/Pen_Test.json", errors);
    }
    // Rebuilds each node's full path by climbing parent indices until a negative one, so Floor
    // under Penguins becomes "/Penguins/Floor". A miss is recorded as a failure and gives null, so
    // check the result before using it.
    static const PlanNode* node(const ScenePlan& p, const std::string& path) {
        for (std::size_t i = 0; i < p.nodes.size(); ++i) {
            std::string full;
            for (int n = int(i); n >= 0; n = p.nodes[std::size_t(n)].parent)
                full = "/" + p.nodes[std::size_t(n)].name + full;
            if (full == path) return &p.nodes[i];
        }
        ADD_FAILURE() << "no " << path;
        return nullptr;
    }
    static vec3 vec3_field(const PlanNode& n, const char* cls, const char* field) {
        for (const PlanComponent& c : n.components)
            if (c.cls->name == cls)
                for (const PlanValue& v : c.values)
                    if (v.field->name == field) {
                        const auto& j = *v.value;
                        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
                    }
        // Non-fatal, because gtest's fatal macros need a function returning void; the zero vector
        // then fails the caller's size comparison too.
        ADD_FAILURE() << n.name << " has no " << cls << "." << field;
        return vec3(0);
    }
    // Keep this order: members are built as declared, and the later two take references to the
    // earlier ones.
    ContentStore store;
    AssetDatabase assets;
    SceneCompiler compiler;
};

TEST_F(PenTest, APenIsAFloorAndFourFencesRoundItsSize) {
    ContentErrors errors;
    ScenePlanPtr plan =
        compile(R"({"prefab": "zoo/pen", "name": "Penguins", "position": [-90, 0, -250],
        "components": [{"class": "Pen", "fields": {"size": [24, 16]}}], "children": [{"name": "Rock"}]})",
                errors);
    ASSERT_TRUE(plan) << join_errors(errors);

    struct Side {
        const char* name;
        vec3 at;
        float turn;  // degrees about y
        float length;
    };
    // For size 24 by 16 the long sides sit at z = ±8 and the short ones at x = ±12. A fence's
    // length runs along its own x, so the short sides are turned 90 degrees.
    const Side kSides[] = {{"Fence_N", {0, 0, 8}, 0, 24},
                           {"Fence_S", {0, 0, -8}, 0, 24},
                           {"Fence_W", {-12, 0, 0}, 90, 16},
                           {"Fence_E", {12, 0, 0}, 90, 16}};
    for (const Side& s : kSides) {
        const PlanNode* f = node(*plan, std::string("/Penguins/") + s.name);
        ASSERT_TRUE(f);
        // Positions are relative to the pen, so its place at (-90, 0, -250) doesn't appear in
        // them.
        EXPECT_LT(glm::length(f->position - s.at), 1e-5f) << s.name;
        EXPECT_NEAR(to_euler_degrees(f->rotation).y, s.turn, 1e-3) << s.name;
        // one length for the collider that stops the player and the hole in the walking mesh
        EXPECT_EQ(vec3_field(*f, "BoxCollider", "size").x, s.length) << s.name;
        EXPECT_EQ(vec3_field(*f, "NavSurface", "size").x, s.length) << s.name;
    }
    const PlanNode* floor = node(*plan, "/Penguins/Floor");
    ASSERT_TRUE(floor);
    EXPECT_EQ(node(*plan, "/Penguins/Rock")->parent, node(*plan, "/Penguins/Floor")->parent)
        << "the instance's own children stay beside what the pen makes";
}

TEST_F(PenTest, AFenceHasAPostAtEachEndAndOneAboutEveryTwoAndAHalfMetres) {
    struct Case {
        float length;
        int posts;
    };
    // Gaps are the length over 2.5, rounded to the nearest whole number and at least one, and
    // posts are one more. 36 gives 14.4 and 34 gives 13.6, so both have 14 gaps and 15 posts; 1
    // gives 0.4 but still has a post at each end.
    for (Case c : {Case{20, 9}, Case{36, 15}, Case{34, 15}, Case{1, 2}, Case{2.5f, 2}}) {
        ContentErrors errors;
        ScenePlanPtr plan = compile(
            R"({"prefab": "zoo/fence", "components": [{"class": "Fence", "fields": {"length": )" +
                std::to_string(c.length) + "}}]}",
            errors);
        ASSERT_TRUE(plan) << join_errors(errors);
        const PlanNode& f = plan->nodes[0];
        // Borrowed from the plan's asset pointer, so the plan has to outlive it.
        const ModelAsset* model = nullptr;
        for (const PlanComponent& pc : f.components)
            for (const PlanValue& v : pc.values)
                if (v.field->name == "model")
                    model = dynamic_cast<const ModelAsset*>(v.assets.at(0).get());
        ASSERT_TRUE(model) << c.length;
        int posts = 0;
        float lo = 1e9f, hi = -1e9f;
        // The strict comparison matters for the 1 m fence, whose rails are exactly 1 long; a
        // shorter case would count its rails as posts.
        for (const auto& part : model->parts)
            if (part.scale.x < 1) {  // the rails run the whole length
                ++posts;
                lo = std::min(lo, part.position.x), hi = std::max(hi, part.position.x);
            }
        EXPECT_EQ(posts, c.posts) << c.length;
        // The fence is centred on its origin: at length 20 the end posts stand at -10 and 10.
        EXPECT_NEAR(lo, -c.length / 2, 1e-4) << c.length;
        EXPECT_NEAR(hi, c.length / 2, 1e-4) << c.length;
    }
}

TEST_F(PenTest, SizesThatMakeNoPenAreAnErrorAtTheComponent) {
    const std::pair<const char*, const char*> kBad[] = {
        {R"({"prefab": "zoo/fence", "name": "F", "components": [{"class": "Fence", "fields": {"length": 0}}]})",
         "/F: Fence.length: must be above 0"},
        {R"({"prefab": "zoo/pen", "name": "P", "components": [{"class": "Pen", "fields": {"size": [-3, 10]}}]})",
         "/P: Pen.size: must be above 0.4"},
    };
    for (auto [objects, message] : kBad) {
        ContentErrors errors;
        EXPECT_FALSE(compile(objects, errors));
        // One mistake must give one error, and stopping here also keeps errors[0] below within
        // range.
        ASSERT_EQ(errors.size(), 1u) << join_errors(errors);
        // at the instance's own line, where the wrong number is
        EXPECT_EQ(errors[0].text().rfind("scenes/Pen_Test.json:1:", 0), 0u) << errors[0].text();
        EXPECT_NE(errors[0].text().find(message), std::string::npos) << errors[0].text();
    }
}

}  // namespace
}  // namespace zd::test
