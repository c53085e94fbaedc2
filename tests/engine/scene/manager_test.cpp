// The scene manager: loads by name at the end of the frame or over several
// frames with progress, keeps persistent objects, and keeps the current scene
// when the new one cannot load.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/trace/log.h"
#include "test_classes.h"

namespace zd::test {
namespace {

class ManagerTest : public ::testing::Test {
protected:
    // Order matters here: the classes are registered before the scene that uses them is loaded,
    // and capture is on before the load so that "First" is already the first scene event. The
    // error sink comes after the load, so logged holds just what the test body causes.
    void SetUp() override {
        register_test_classes();
        world.trace().set_capture(true);
        scenes = &world.add_service<SceneManager>(fixtures());
        ASSERT_TRUE(scenes->load_now(world, "First"));
        world.mark_persistent(world.find("/Keeper"));
        sink = add_log_sink([this](LogLevel l, std::string_view t) {
            if (l == LogLevel::Error) logged.emplace_back(t);
        });
        set_log_echo(false);
    }
    // The sink's lambda captures this, so it has to be removed before the fixture is destroyed.
    // Echo is a global switch and is put back for the tests that follow.
    void TearDown() override {
        remove_log_sink(sink);
        set_log_echo(true);
    }
    std::vector<std::string> scene_events() {
        std::vector<std::string> out;
        for (auto& e : world.trace().of_kind("scene")) out.push_back(e["name"]);
        return out;
    }

    World world;
    SceneManager* scenes = nullptr;
    int sink = 0;
    std::vector<std::string> logged;
};

TEST_F(ManagerTest, BuildListComesFromContentFirstIsTheSplash) {
    EXPECT_EQ(scenes->build_scenes(), (std::vector<std::string>{"First", "Second", "Gone"}));
    EXPECT_EQ(scenes->first_scene(), "First");
    EXPECT_TRUE(scenes->has_scene("Second"));
    EXPECT_FALSE(scenes->has_scene("Gone"));
    // A scene is asked for by name, so a path is refused even when it ends in the name of one that
    // exists.
    EXPECT_FALSE(scenes->has_scene("../content/scenes/First"));
}

TEST_F(ManagerTest, LoadTakesEffectAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    EXPECT_TRUE(world.trace().of_kind("active").empty()) << "objects loaded inactive are not switched off";
    // An ObjectRef becomes empty once its object is destroyed, so taking the refs before the load
    // tells a surviving object from a new one at the same path.
    ObjectRef level(world.find("/Level"));
    ObjectRef keeper(world.find("/Keeper"));
    scenes->load("Second");
    EXPECT_FALSE(level.empty()) << "nothing happens before the frame ends";
    world.frame(0.02f);
    EXPECT_TRUE(level.empty());
    EXPECT_FALSE(keeper.empty());
    ASSERT_NE(world.find("/Other"), nullptr);
    EXPECT_TRUE(world.find("/Other")->active_in_hierarchy());
    EXPECT_EQ(world.roots().size(), 2u);
    EXPECT_EQ(scenes->current_scene(), "Second");
    EXPECT_EQ(scene_events(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(ManagerTest, AsyncLoadReportsProgressUpToNineTenthsThenActivates) {
    scenes->set_async_objects_per_frame(2);
    ObjectRef level(world.find("/Level"));
    auto op = scenes->load_async("Second");
    EXPECT_FLOAT_EQ(op->progress(), 0);
    std::vector<float> seen;
    bool old_scene_alive_at_nine_tenths = false;
    // The limit of 20 frames turns a load that never ends into a failure at the ASSERT below
    // instead of a hang.
    for (int i = 0; i < 20 && !op->done(); ++i) {
        world.frame(0.02f);
        seen.push_back(op->progress());
        // The comparison is exact: the load must report 0.9f itself, not a sum that comes near it,
        // or the flag stays false.
        if (op->progress() == 0.9f && !op->done()) old_scene_alive_at_nine_tenths = !level.empty();
    }
    ASSERT_TRUE(op->done());
    EXPECT_FALSE(op->failed());
    ASSERT_GE(seen.size(), 3u) << "loading takes a few frames";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f) << "the frame before activation sees 0.9";
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(old_scene_alive_at_nine_tenths);
    EXPECT_TRUE(level.empty());
    EXPECT_NE(world.find("/Keeper"), nullptr);
    EXPECT_NE(world.find("/Other"), nullptr);
    EXPECT_EQ(scenes->current_scene(), "Second");
}

TEST_F(ManagerTest, AsyncLoadOfALargerSceneBuildsOverSeveralFrames) {
    scenes->set_async_objects_per_frame(3);
    // Starts from "Second" so that "First", which has more objects to build, is the one loaded in
    // steps.
    ASSERT_TRUE(scenes->load_now(world, "Second"));
    auto op = scenes->load_async("First");
    std::vector<float> seen;
    while (!op->done() && seen.size() < 50) {
        world.frame(0.02f);
        seen.push_back(op->progress());
        if (!op->done()) {
            EXPECT_NE(world.find("/Other"), nullptr) << "the old scene runs while loading";
        }
    }
    EXPECT_GT(seen.size(), 4u);
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.1f && p < 0.9f; }), 1);
    EXPECT_EQ(world.find("/Other"), nullptr);
    EXPECT_TRUE(world.find("/Level")->active_in_hierarchy());
    // The holder and its target may be built in different frames, yet the reference has to end up
    // at the live object.
    EXPECT_EQ(world.find("/Mom")->get_component<Holder>()->target.try_get(), world.find("/Mom/Marker"));
}

TEST_F(ManagerTest, AFailedLoadKeepsTheCurrentSceneAndLogsWhy) {
    ObjectRef level(world.find("/Level"));
    std::size_t roots = world.roots().size();
    scenes->load("bad_ref");
    world.frame(0.02f);
    auto op = scenes->load_async("bad_class");
    for (int i = 0; i < 5; ++i) world.frame(0.02f);
    EXPECT_TRUE(op->done());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find("unknown component class 'Nope'"), std::string::npos);
    scenes->load("No_Such_Scene");
    world.frame(0.02f);

    EXPECT_FALSE(level.empty());
    EXPECT_EQ(world.roots().size(), roots);
    EXPECT_EQ(scenes->current_scene(), "First");
    // Each of the three failed requests logs one error, in the order they were made. The ASSERT
    // guards the indexing that follows.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("scenes/bad_ref.json:9:23: /A: Holder.target: dangling reference"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("cannot load scene 'bad_class'"), std::string::npos) << logged[1];
    EXPECT_NE(logged[2].find("scenes/No_Such_Scene.json: file not found"), std::string::npos) << logged[2];
}

TEST_F(ManagerTest, ALoadAtOnceReplacesAnAsyncLoadInProgress) {
    // One object per frame keeps the load unfinished after the two frames below, so there is
    // something to drop.
    scenes->set_async_objects_per_frame(1);
    auto op = scenes->load_async("First");
    world.frame(0.02f);
    world.frame(0.02f);
    scenes->load("Second");
    // The pending load fails inside load() itself, before the next frame runs, so a caller holding
    // op learns of it at once.
    EXPECT_TRUE(op->failed());
    world.frame(0.02f);
    EXPECT_EQ(scenes->current_scene(), "Second");
    EXPECT_EQ(world.find("/Level"), nullptr) << "half-built objects of the dropped load are gone";
    EXPECT_EQ(world.roots().size(), 2u);
}

}  // namespace
}  // namespace zd::test
