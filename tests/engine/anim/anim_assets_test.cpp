/*
 * Loads animators and timelines by name through the asset database and checks what comes out. A
 * test either reads a shipped file or first puts JSON into the content store under a path, then
 * asks the database for that path without its ".json". The kinds must be registered before the
 * first get, which the fixture does.
 */
#include "engine/anim/anim_assets.h"

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/content_store.h"

namespace zd::test {
namespace {

// The scene loader's asset database reads animators and timelines, and the
// assets a clip swaps in, from the content folder.
class AnimAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        register_test_classes();
        register_anim_assets();
        // The loader ignores the JSON and makes an empty Skin, since the tests compare only which
        // object a key refers to.
        register_asset_kind("material", [](const nlohmann::json&, AssetContext&, std::string&) {
            return std::static_pointer_cast<Asset>(std::make_shared<Skin>());
        });
    }
    // The database is built on the store, so the store has to be declared first: members are
    // initialised in this order.
    ContentStore store{ZD_CONTENT_DIR};
    AssetDatabase db{store};
    std::string error;
};

TEST_F(AnimAssets, TheShippedFadePanelLoads) {
    auto fade = db.get<AnimatorController>("animators/fade", error);
    ASSERT_TRUE(fade) << error;
    EXPECT_GE(fade->find_param("FadeOut"), 0);
    EXPECT_GE(fade->layers.at(0).find_state("Fade In"), 0);
}

TEST_F(AnimAssets, SwappedMaterialsAreTheDatabasesSharedAssets) {
    store.put("materials/test_a.json", R"({"kind": "material"})");
    store.put("materials/test_b.json", R"({"kind": "material"})");
    store.put("animators/test_swap.json",
              R"({"kind": "animator", "states": [{"name": "S", "clip": {"tracks": [
        {"component": "Body", "field": "material", "keys": [[0, "materials/test_a"], [1, "materials/test_b"]]}]}}]})");
    auto swap = db.get<AnimatorController>("animators/test_swap", error);
    ASSERT_TRUE(swap) << error;
    const Curve& curve = swap->layers[0].states[0].clip->tracks.at(0).curve;
    // Pointers are compared, so a second copy of the same material would fail. Time 2 lies past
    // the last key at 1, where the curve holds its last asset.
    EXPECT_EQ(curve.sample(0).asset, db.get<Skin>("materials/test_a", error));
    EXPECT_EQ(curve.sample(2).asset, db.get<Skin>("materials/test_b", error));

    store.put("animators/test_missing.json",
              R"({"kind": "animator", "states": [{"name": "S", "clip": {"tracks": [
        {"component": "Body", "field": "material", "keys": [[0, "materials/none"]]}]}}]})");
    EXPECT_FALSE(db.get<AnimatorController>("animators/test_missing", error));
    EXPECT_NE(error.find("materials/none"), std::string::npos) << error;
}

TEST_F(AnimAssets, TimelinesLoadByName) {
    store.put(
        "timelines/test_cut.json",
        R"({"kind": "timeline", "tracks": [{"type": "activation", "path": "Hook", "ranges": [[1, 3]]}]})");
    auto cut = db.get<Timeline>("timelines/test_cut", error);
    ASSERT_TRUE(cut) << error;
    // No length is given, so the duration follows from the end of the range, 3.
    EXPECT_FLOAT_EQ(cut->duration, 3);
}

}  // namespace
}  // namespace zd::test
