// What the renderer leaves out: models beyond the camera's frustum, small
// props faded with distance, inactive branches; and what it must not leave
// out, such as children a moved parent brings into view. No GL needed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/draw/scene_draw.h"
#include "engine/render/camera.h"
#include "engine/render/culling.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_asset.h"

namespace {

using namespace zd;
using app::SceneDraw;

constexpr int kWidth = 1280, kHeight = 720;

std::shared_ptr<ModelAsset> unit_box() {
    auto m = std::make_shared<ModelAsset>();
    m->parts.push_back({});
    return m;
}

// A camera at the origin looking down +z, 60 degrees high, 16:9.
struct Scene {
    World world;
    SceneDraw draw;
    Camera* camera = nullptr;
    std::shared_ptr<ModelAsset> box = unit_box();

    Scene() {
        camera = world.create_object("Camera")->add_component<Camera>();
        camera->far = 500;
    }
    MeshRenderer* prop(vec3 at, Object* parent = nullptr) {
        Object* o = world.create_object("Prop", parent);
        o->set_position(at);
        auto* r = o->add_component<MeshRenderer>();
        r->model = box;
        r->fade_distance = -1;  // only the frustum decides, unless a test says otherwise
        return r;
    }
    void frame() {
        gfx::ViewSetup view;
        gfx::SceneLighting light;
        ASSERT_TRUE(draw.prepare(world, kWidth, kHeight, view, light));
    }
    // Where the instances drawn this frame stand (their matrices' translation)
    // and their alpha, from whichever buffer each run reads.
    struct Drawn {
        vec3 at;
        float alpha;
    };
    std::vector<Drawn> drawn() const {
        std::vector<Drawn> out;
        const gfx::DrawList& l = draw.list();
        for (const gfx::DrawRun& run : l.runs) {
            const std::vector<float>& buf = run.kept ? l.kept : l.frame;
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const float* f = &buf[i * gfx::kInstanceFloats];
                out.push_back({{f[12], f[13], f[14]}, f[19]});
            }
        }
        return out;
    }
    std::optional<Drawn> drawn_near(vec3 p) const {
        for (const Drawn& d : drawn())
            if (glm::distance(d.at, p) < 1e-3f) return d;
        return std::nullopt;
    }
};

const float kTanHalfHeight = std::tan(glm::radians(30.0f));
const float kTanHalfWidth =
    kTanHalfHeight * static_cast<float>(kWidth) / static_cast<float>(kHeight);

// Where a sphere's centre at depth z stands gap metres clear of the side
// planes (negative: that far over them), along x or y: the slanted plane is
// 1 / cos of its angle further along the axis than across.
float beside(float z, float tan_half, float gap) {
    return z * tan_half + gap * std::sqrt(1 + tan_half * tan_half);
}

TEST(SceneCull, AModelJustInsideTheFrustumIsDrawnAndJustOutsideIsNot) {
    const float radius = std::sqrt(3.0f) / 2;  // the unit box's bounding sphere
    const float z = 20;
    struct Case {
        const char* what;
        vec3 at;
        bool drawn;
    } cases[] = {
        {"right edge, a hair over it", {beside(z, kTanHalfWidth, radius - 0.05f), 0, z}, true},
        {"right edge, just clear of it", {beside(z, kTanHalfWidth, radius + 0.05f), 0, z}, false},
        {"left edge, a hair over it", {-beside(z, kTanHalfWidth, radius - 0.05f), 0, z}, true},
        {"left edge, just clear of it", {-beside(z, kTanHalfWidth, radius + 0.05f), 0, z}, false},
        {"top edge, a hair over it", {0, beside(z, kTanHalfHeight, radius - 0.05f), z}, true},
        {"top edge, just clear of it", {0, beside(z, kTanHalfHeight, radius + 0.05f), z}, false},
        {"bottom edge, just clear of it",
         {0, -beside(z, kTanHalfHeight, radius + 0.05f), z},
         false},
        {"behind the near plane", {0, 0, 0.3f - radius - 0.05f}, false},
        {"straddling the near plane", {0, 0, 0.3f - radius + 0.05f}, true},
        {"just short of the far plane", {0, 0, 500 + radius - 0.05f}, true},
        {"beyond the far plane", {0, 0, 500 + radius + 0.05f}, false},
    };
    for (const Case& c : cases) {
        Scene s;
        MeshRenderer* r = s.prop(c.at);
        // Moving (every frame listed afresh) and settled (kept, tested by its cell).
        for (int frame = 0; frame < SceneDraw::kSettleFrames + SceneDraw::kRelayoutFrames + 2;
             ++frame)
            s.frame();
        SceneDraw::Seen seen = s.draw.seen(*r);
        EXPECT_TRUE(seen.kept) << c.what;
        EXPECT_EQ(seen.drawn, c.drawn) << c.what;
        EXPECT_EQ(s.drawn_near(c.at).has_value(), c.drawn) << c.what;
        s.draw.set_culling(false);
        s.frame();
        EXPECT_TRUE(s.drawn_near(c.at).has_value())
            << c.what << ": with culling off everything is drawn";
    }
}

TEST(SceneCull, AMovedParentBringsItsSettledChildrenIntoView) {
    Scene s;
    Object* parent = s.world.create_object("Cart");
    parent->set_position({0, 0, -30});  // behind the camera
    MeshRenderer* a = s.prop({-1, 0, -30}, parent);
    MeshRenderer* b = s.prop({1, 0, -30}, parent);
    MeshRenderer* still = s.prop({0, 0, 15});  // in view throughout
    MeshRenderer* other = s.prop({3, 0, 15});
    for (int frame = 0; frame < SceneDraw::kSettleFrames + SceneDraw::kRelayoutFrames + 2; ++frame)
        s.frame();
    ASSERT_TRUE(s.draw.seen(*a).kept);
    EXPECT_FALSE(s.draw.seen(*a).drawn);
    EXPECT_FALSE(s.draw.seen(*b).drawn);
    // Another prop nudged: the kept buffer is laid out again now, so the
    // next layout is a while off when the parent moves.
    other->object().set_position({3, 0, 16});
    s.frame();

    parent->set_position({0, 0, 10});  // only the parent moves
    s.frame();
    EXPECT_TRUE(s.draw.seen(*a).drawn);
    EXPECT_TRUE(s.draw.seen(*b).drawn);
    EXPECT_TRUE(s.drawn_near({-1, 0, 10}));
    EXPECT_TRUE(s.drawn_near({1, 0, 10}));
    EXPECT_FALSE(s.drawn_near({-1, 0, -30})) << "nothing is drawn where the children were";
    EXPECT_TRUE(s.drawn_near({0, 0, 15}));
    EXPECT_TRUE(s.draw.seen(*still).kept);

    // Settled again where they are now, they are drawn from the kept buffer there.
    for (int frame = 0; frame < SceneDraw::kSettleFrames + SceneDraw::kRelayoutFrames + 2; ++frame)
        s.frame();
    EXPECT_TRUE(s.draw.seen(*a).kept);
    EXPECT_EQ(s.drawn().size(), 4u);
    EXPECT_TRUE(s.drawn_near({1, 0, 10}));
}

TEST(SceneCull, ASmallPropFadesOutWithDistance) {
    // fade_alpha itself: whole up to four fifths of the distance, gone at it,
    // easing in between; 0 or less never fades.
    struct Case {
        float distance, fade, alpha;
    } cases[] = {
        {0, 100, 1},   {79.9f, 100, 1}, {80, 100, 1}, {90, 100, 0.5f}, {95, 100, 0.15625f},
        {100, 100, 0}, {250, 100, 0},   {1000, 0, 1}, {1000, -1, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fade_alpha(c.distance, c.fade), c.alpha, 1e-5f)
            << c.distance << " of " << c.fade;
    for (float d = 80; d < 100; d += 0.5f)
        EXPECT_GE(fade_alpha(d, 100), fade_alpha(d + 0.5f, 100)) << "fades steadily at " << d;

    // A prop's drawn alpha follows its distance from the camera, from the
    // kept buffer while whole and from the frame's instances while fading.
    for (float z : {30.0f, 43.0f, 45.0f, 48.0f, 52.0f}) {
        Scene s;
        MeshRenderer* r = s.prop({0, 0, z});
        r->fade_distance = 50;
        for (int frame = 0; frame < SceneDraw::kSettleFrames + SceneDraw::kRelayoutFrames + 2;
             ++frame)
            s.frame();
        const float want = fade_alpha(z, 50);
        std::optional<Scene::Drawn> d = s.drawn_near({0, 0, z});
        EXPECT_EQ(d.has_value(), want > 0) << z;
        if (d) {
            EXPECT_NEAR(d->alpha, want, 1e-5f) << z;
        }
        EXPECT_NEAR(s.draw.seen(*r).alpha, want, 1e-5f) << z;
    }
}

TEST(SceneCull, OnlySmallPropsFadeUnlessTheirContentSaysSo) {
    EXPECT_GT(default_fade_distance(0.3f), 0);
    EXPECT_LT(default_fade_distance(0.3f), default_fade_distance(0.9f))
        << "the smaller, the sooner";
    EXPECT_EQ(default_fade_distance(5), 0) << "a house never fades";

    Scene s;
    MeshRenderer* small = s.prop({0, 0, 300});
    small->fade_distance = 0;  // left to the renderer: a unit box is small
    Object* big = s.world.create_object("Barn");
    big->set_position({5, 0, 300});
    big->set_local_scale(vec3(6));
    big->add_component<MeshRenderer>()->model = s.box;
    s.frame();
    EXPECT_FALSE(s.draw.seen(*small).drawn);
    EXPECT_TRUE(s.draw.seen(*big->get_component<MeshRenderer>()).drawn);
}

TEST(SceneCull, AnInactiveBranchIsNotListedAndComesBackWhenSwitchedOn) {
    Scene s;
    Object* chapter = s.world.create_object("Chapter2");
    MeshRenderer* r = s.prop({0, 0, 10}, chapter);
    chapter->set_active(false);
    s.frame();
    EXPECT_FALSE(s.draw.seen(*r).listed);
    EXPECT_EQ(s.draw.list().in_scene, 0);

    chapter->set_active(true);
    s.frame();
    EXPECT_TRUE(s.draw.seen(*r).drawn);
    EXPECT_TRUE(s.drawn_near({0, 0, 10}));
    r->set_enabled(false);
    s.frame();
    EXPECT_FALSE(s.draw.seen(*r).listed);
    EXPECT_TRUE(s.drawn().empty());
}

TEST(SceneCull, FarRoundPartsUseTheCoarseMesh) {
    EXPECT_FALSE(coarse_at(9, 0.1f)) << "never nearer than kCoarseMin";
    EXPECT_TRUE(coarse_at(11, 0.1f));
    EXPECT_FALSE(coarse_at(19, 0.5f));
    EXPECT_TRUE(coarse_at(21, 0.5f));
    EXPECT_FALSE(coarse_at(199, 5));
    EXPECT_TRUE(coarse_at(201, 5));

    Scene s;
    auto ball = std::make_shared<ModelAsset>();
    ball->parts.push_back({});
    ball->parts.back().shape = PrimitiveShape::Sphere;
    MeshRenderer* near = s.prop({0, 0, 10});
    MeshRenderer* far = s.prop({0, 0, 150});
    near->model = far->model = ball;
    s.frame();
    int fine = 0, coarse = 0;
    for (const gfx::DrawRun& run : s.draw.list().runs)
        (run.coarse ? coarse : fine) += static_cast<int>(run.count);
    EXPECT_EQ(fine, 1);
    EXPECT_EQ(coarse, 1);
}

}  // namespace
