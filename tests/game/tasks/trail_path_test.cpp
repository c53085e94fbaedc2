// A trail written as a few waypoints: where its pieces go, and that a compiled
// scene holds them as the trail's own children.
#include "game/tasks/Trail_Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/asset_database.h"
#include "engine/scene/scene_compiler.h"
#include "tasks_fixture.h"

namespace zd::test {
namespace {

using game::Trail_Path;

struct PiecesCase {
    const char* what;
    std::vector<vec3> waypoints;
    float spacing;
    std::vector<vec3> pieces;
};

const PiecesCase kPieces[] = {
    {"a leg of whole steps",
     {{0, 0, 0}, {3, 0, 0}},
     1,
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
    // 2.5 m at most 1 m apart: three steps of 0.833, never one short step at the end
    {"a leg of no whole steps",
     {{0, 0, 0}, {0, 0, 2.5f}},
     1,
     {{0, 0, 0}, {0, 0, 2.5f / 3}, {0, 0, 5.0f / 3}, {0, 0, 2.5f}}},
    {"a corner has a piece",
     {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}},
     1.5f,
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}}},
    {"height follows the legs", {{0, 0, 0}, {2, 1, 0}}, 10, {{0, 0, 0}, {2, 1, 0}}},
    {"a waypoint written twice", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 1, {{0, 0, 0}, {1, 0, 0}}},
    // waypoints rounded to millimetres do not grow a piece
    {"a leg a hair long",
     {{0, 0, 0}, {2.0004f, 0, 0}},
     1,
     {{0, 0, 0}, {1.0002f, 0, 0}, {2.0004f, 0, 0}}},
    {"one waypoint", {{4, 0, 4}}, 1, {{4, 0, 4}}},
    {"none", {}, 1, {}},
};

TEST(TrailPath, PiecesSitOnEveryWaypointAndEvenlyAlongEachLeg) {
    for (const PiecesCase& c : kPieces) {
        std::string error;
        std::vector<vec3> got = Trail_Path::pieces(c.waypoints, c.spacing, error);
        EXPECT_EQ(error, "") << c.what;
        ASSERT_EQ(got.size(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(glm::length(got[i] - c.pieces[i]), 1e-4f) << c.what << ", piece " << i;
    }
}

TEST(TrailPath, ASpacingThatCannotMakeATrailIsRefused) {
    const std::vector<vec3> leg{{0, 0, 0}, {100, 0, 0}};
    for (float spacing : {0.0f, -1.0f, 0.01f, std::nanf("")}) {
        std::string error;
        EXPECT_TRUE(Trail_Path::pieces(leg, spacing, error).empty()) << spacing;
        EXPECT_NE(error, "") << spacing;
    }
}

// A prefab trail of two legs, placed twice: once as it is, once with waypoints
// of its own, and once with a spacing of nothing.
class TrailPathScene : public ::testing::Test {
  protected:
    TrailPathScene()
        : store(std::filesystem::temp_directory_path() / "zd_trail_path_test"),
          assets(store),
          compiler(store, assets) {
        register_task_classes();
        store.put("prefabs/test/piece.json",
                  R"({"name": "Piece", "components": [{"class": "SpriteRenderer"}]})");
        store.put("prefabs/test/trail.json", R"({"name": "Trail", "components": [
            {"class": "Trail"},
            {"class": "Trail_Path", "fields": {"Piece": "test/piece", "Spacing": 1,
                                               "Waypoints": [[0, 0.1, 0], [2, 0.1, 0], [2, 0.1, 1]]}}],
            "children": [{"name": "Sign"}]})");
    }
    ScenePlanPtr compile(const std::string& objects, ContentErrors& errors) {
        store.put("scenes/Trail_Test.json", R"({"objects": [)" + objects + "]}");
        return compiler.scene_file("scenes/Trail_Test.json", errors);
    }
    // The names and local positions of the nodes under the one at path.
    static std::vector<std::pair<std::string, vec3>> children(const ScenePlan& p,
                                                              const std::string& name) {
        int parent = -1;
        for (std::size_t i = 0; i < p.nodes.size(); ++i)
            if (p.nodes[i].name == name) parent = int(i);
        std::vector<std::pair<std::string, vec3>> out;
        for (const PlanNode& n : p.nodes)
            if (parent >= 0 && n.parent == parent) out.emplace_back(n.name, n.position);
        return out;
    }
    ContentStore store;
    AssetDatabase assets;
    SceneCompiler compiler;
};

TEST_F(TrailPathScene, EachInstanceGetsThePiecesOfItsOwnWaypoints) {
    ContentErrors errors;
    ScenePlanPtr plan = compile(R"({"prefab": "test/trail", "name": "As_Made"},
        {"prefab": "test/trail", "name": "Moved", "position": [10, 0, 0],
         "components": [{"class": "Trail_Path", "fields": {"Waypoints": [[0, 0, 0], [0, 0, -2]]}}]})",
                                errors);
    ASSERT_TRUE(plan) << (errors.empty() ? "" : errors[0].text());

    auto made = children(*plan, "As_Made");
    ASSERT_EQ(made.size(), 5u) << "the prefab's own child and four pieces";
    EXPECT_EQ(made[0].first, "Sign");
    const std::pair<const char*, vec3> want[] = {
        {"P00", {0, 0.1f, 0}}, {"P01", {1, 0.1f, 0}}, {"P02", {2, 0.1f, 0}}, {"P03", {2, 0.1f, 1}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made[i + 1].first, want[i].first);
        EXPECT_LT(glm::length(made[i + 1].second - want[i].second), 1e-5f) << want[i].first;
    }

    // Positions stay local: the instance's own place moves the trail, not its pieces.
    auto moved = children(*plan, "Moved");
    ASSERT_EQ(moved.size(), 4u) << "its own three pieces, none of the prefab's";
    EXPECT_EQ(moved.back().first, "P02");
    EXPECT_LT(glm::length(moved.back().second - vec3(0, 0, -2)), 1e-5f);
    for (const PlanNode& n : plan->nodes) {
        if (n.name.rfind("P0", 0) != 0) continue;
        ASSERT_EQ(n.components.size(), 1u) << n.name;
        EXPECT_EQ(n.components[0].cls->name, "SpriteRenderer") << n.name;
    }
}

TEST_F(TrailPathScene, APieceOfNoUseIsOneErrorWhereItWasWritten) {
    struct Bad {
        const char* objects;
        const char* at;       // the file and line the error names
        const char* message;  // the rest, from the object on
    };
    const Bad kBad[] = {
        // the instance's own field, not the prefab's
        {R"({"prefab": "test/trail", "name": "T",
             "components": [{"class": "Trail_Path", "fields": {"Spacing": 0}}]})",
         "scenes/Trail_Test.json:2:", "/T: Trail_Path.Spacing: must be a length above 0"},
        {R"({"prefab": "test/trail", "name": "T",
             "components": [{"class": "Trail_Path", "fields": {"Spacing": 0.001}}]})",
         "scenes/Trail_Test.json:2:", "/T: Trail_Path.Spacing: makes more than 1000 pieces"},
        // once for the trail, not once for each of its four pieces
        {R"({"prefab": "test/trail", "name": "T",
             "components": [{"class": "Trail_Path", "fields": {"Piece": "test/nothing"}}]})",
         "prefabs/test/trail.json:", "/T/P00: missing prefab 'test/nothing'"},
    };
    for (const Bad& c : kBad) {
        ContentErrors errors;
        EXPECT_FALSE(compile(c.objects, errors));
        ASSERT_EQ(errors.size(), 1u) << join_errors(errors);
        const std::string text = errors[0].text();
        EXPECT_EQ(text.rfind(c.at, 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace zd::test
