// Render data: generated sprites and the choice of the active camera.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/asset_database.h"
#include "test_classes.h"

namespace zd::test {
namespace {

// Loads one inline definition through a database made for this call, so no asset is shared between
// calls. A bad definition gives null with the reason in error; json_text itself has to be valid
// JSON, since parse throws otherwise. The static cast relies on the load refusing a definition of
// another kind, as the model case below shows.
std::shared_ptr<SpriteAsset> sprite(const char* json_text, std::string* error = nullptr) {
    register_test_classes();
    ContentStore store("/nonexistent");
    AssetDatabase db(store);
    std::string err;
    auto a = db.load(SpriteAsset::kKind, nlohmann::json::parse(json_text), err, "test");
    if (error) *error = err;
    return std::static_pointer_cast<SpriteAsset>(a);
}

// Alpha of the pixel at x, y.
int alpha(const SpriteAsset& s, int x, int y) { return s.pixels()[static_cast<std::size_t>((y * s.width + x) * 4 + 3)]; }

TEST(Sprite, ShapesCoverWhatTheyShould) {
    struct Case {
        const char* json;
        std::vector<std::pair<int, int>> filled, empty;
    };
    // The empty points matter as much as the filled ones: for "pause" the bars at x 10 and 21 must
    // be solid while x 16 between them, in the same row, stays clear.
    const Case cases[] = {
        {R"({"kind":"sprite","width":32,"height":32,"shape":"circle"})", {{16, 16}, {2, 16}}, {{0, 0}, {31, 31}}},
        {R"({"kind":"sprite","width":40,"height":20,"shape":"rounded_rect","radius":0.5})", {{20, 10}, {10, 1}}, {{0, 0}, {39, 19}}},
        {R"({"kind":"sprite","width":32,"height":32,"shape":"icon","icon":"lock"})", {{16, 24}, {9, 12}}, {{16, 12}, {1, 1}}},
        {R"({"kind":"sprite","width":32,"height":32,"shape":"icon","icon":"pause"})", {{10, 16}, {21, 16}}, {{16, 16}}},
        {R"({"kind":"sprite","width":32,"height":32,"shape":"icon","icon":"arrow_left"})", {{6, 16}, {20, 16}}, {{6, 4}}},
        // The camera: body and inner lens drawn, the ring round the lens left out.
        {R"({"kind":"sprite","width":32,"height":32,"shape":"icon","icon":"camera"})", {{7, 22}, {16, 18}}, {{20, 18}, {1, 1}, {16, 29}}},
        // On a disc: the background fills the round button and nothing past it.
        {R"({"kind":"sprite","width":32,"height":32,"shape":"icon","icon":"camera","background":"#ff8c1a","disc":true})",
         {{16, 2}, {20, 18}, {16, 29}}, {{0, 0}, {31, 31}, {1, 30}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto s = sprite(c.json);
        ASSERT_NE(s, nullptr);
        // Checked before alpha() indexes the buffer directly: 32 by 32 pixels need 4096 bytes, and
        // the alpha of 2, 16 is byte (16 * 32 + 2) * 4 + 3 = 2059.
        ASSERT_EQ(s->pixels().size(), static_cast<std::size_t>(s->width * s->height * 4));
        for (auto [x, y] : c.filled) EXPECT_EQ(alpha(*s, x, y), 255) << x << "," << y;
        for (auto [x, y] : c.empty) EXPECT_EQ(alpha(*s, x, y), 0) << x << "," << y;
    }
}

TEST(Sprite, GradientRunsFromColourToColour2) {
    auto s = sprite(R"({"kind":"sprite","width":64,"height":8,"shape":"gradient","colour":"#000000","colour2":"#ffffff"})");
    ASSERT_NE(s, nullptr);
    // These read the red byte of pixels 0, 63 and 32 in the first row. A linear ramp sampled at
    // pixel centres gives about 2, 253 and 129, so the limits leave a little room for rounding.
    EXPECT_LT(s->pixels()[0], 8);
    EXPECT_GT(s->pixels()[63 * 4], 247);
    EXPECT_NEAR(s->pixels()[32 * 4], 128, 4);
}

TEST(Sprite, BadDefinitionsAreErrors) {
    // Each message is matched as a part of the error; the size text stops before the upper limit,
    // so the limit can change without breaking the test.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"kind":"sprite","width":0})", "width and height must be 1 to"},
        {R"({"kind":"sprite","width":100000})", "width and height must be 1 to"},
        {R"({"kind":"sprite","shape":"blob"})", "unknown shape 'blob'"},
        {R"({"kind":"sprite","colour":"red"})", "\"colour\": expects a colour"},
        {R"({"kind":"sprite","colur":[1,1,1]})", "unknown key 'colur'"},
        {R"({"kind":"model"})", "inline asset is a model, not a sprite"},
    };
    for (auto [json_text, message] : cases) {
        std::string err;
        EXPECT_EQ(sprite(json_text, &err), nullptr) << json_text;
        EXPECT_NE(err.find(message), std::string::npos) << json_text << ": " << err;
    }
}

TEST(Camera, TheActiveCameraHasTheHighestDepthThenWasEnabledLast) {
    register_test_classes();
    World world;
    auto* a = world.create_object("A")->add_component<Camera>();
    auto* b = world.create_object("B")->add_component<Camera>();
    auto* low = world.create_object("Low")->add_component<Camera>();
    low->depth = -1;
    // a and b have equal depth, so the later one wins; low was enabled last of all but its depth
    // of -1 counts first.
    EXPECT_EQ(active_camera(world), b);
    a->object().set_active(false);
    a->object().set_active(true);
    EXPECT_EQ(active_camera(world), a) << "same depth: the one switched on last";
    b->depth = 2;
    EXPECT_EQ(active_camera(world), b);
    b->set_enabled(false);
    a->object().set_active(false);
    EXPECT_EQ(active_camera(world), low);
    low->object().set_active(false);
    EXPECT_EQ(active_camera(world), nullptr);
}

}  // namespace
}  // namespace zd::test
