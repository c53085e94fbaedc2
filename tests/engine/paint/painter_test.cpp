// The painter's output without GL: what lands in the vertex list, under
// which clip, in how many draw calls, and how the atlas keeps its glyphs.
#include "engine/paint/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using zd::Colour;
using zd::vec2;
using zd::paint::Painter;
using zd::paint::Rect;

const zd::paint::Font& ui_font() {
    static zd::paint::Font font;
    static bool loaded = font.load_file(zd::paint::find_ui_font());
    EXPECT_TRUE(loaded);
    return font;
}

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box bounds(const Painter& p, std::size_t from = 0) {
    Box b;
    for (std::size_t i = from; i < p.vertices().size(); ++i) {
        const auto& v = p.vertices()[i];
        b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

std::vector<std::uint8_t> checker(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 255);
    for (int i = 0; i < w * h; i += 2) px[static_cast<std::size_t>(i) * 4] = 0;
    return px;
}

TEST(PainterClip, NestedClipsCutEachOtherAndWhatFallsOutsideIsNotDrawn) {
    Painter p;
    p.set_font(&ui_font());
    p.begin_frame(800, 600);
    const Colour red{1, 0, 0, 1};

    p.push_clip({100, 100, 200, 200});
    p.push_clip({250, 50, 200, 100});  // cut to 250..300 x 100..150
    Rect c = p.clip();
    EXPECT_FLOAT_EQ(c.x, 250);
    EXPECT_FLOAT_EQ(c.y, 100);
    EXPECT_FLOAT_EQ(c.w, 50);
    EXPECT_FLOAT_EQ(c.h, 50);

    struct Draw {
        const char* what;
        std::function<void()> draw;
        bool drawn;
    } draws[] = {
        {"rect inside",
         [&] {
             p.fill_rect({260, 110, 10, 10}, red);
         },
         true},
        {"rect across the edge",
         [&] {
             p.fill_rect({200, 90, 80, 80}, red);
         },
         true},
        {"rect outside",
         [&] {
             p.fill_rect({10, 10, 50, 50}, red);
         },
         false},
        {"rounded rect outside",
         [&] {
             p.fill_rect({400, 400, 50, 50}, red, 10);
         },
         false},
        {"circle outside",
         [&] {
             p.fill_circle({20, 500}, 10, red);
         },
         false},
        {"line outside",
         [&] {
             p.line({0, 0}, {100, 20}, red, 2);
         },
         false},
        {"triangle across",
         [&] {
             p.triangle({240, 90}, {320, 90}, {280, 200}, red);
         },
         true},
        {"text outside",
         [&] {
             p.text({500, 500}, "Hello", 24, red);
         },
         false},
        {"text across",
         [&] {
             p.text({200, 110}, "Hello there", 24, red);
         },
         true},
    };
    for (const Draw& d : draws) {
        std::size_t before = p.vertices().size();
        d.draw();
        bool drawn = p.vertices().size() > before;
        EXPECT_EQ(drawn, d.drawn) << d.what;
        // Every vertex carries the clip, so the GPU drops the pixels outside it.
        for (std::size_t i = before; i < p.vertices().size(); ++i) {
            const auto& v = p.vertices()[i];
            EXPECT_EQ(v.clip[0], 250) << d.what;
            EXPECT_EQ(v.clip[1], 100) << d.what;
            EXPECT_EQ(v.clip[2], 300) << d.what;
            EXPECT_EQ(v.clip[3], 150) << d.what;
        }
    }

    // Glyphs wholly outside the clip are left out: a long line clipped to a
    // narrow box has fewer quads than letters.
    std::size_t before = p.vertices().size();
    p.text({255, 110}, "abcdefghijklmnopqrstuvwxyz", 24, red);
    std::size_t glyph_quads = (p.vertices().size() - before) / 4;
    EXPECT_GE(glyph_quads, 1u);
    EXPECT_LT(glyph_quads, 10u);

    p.pop_clip();
    EXPECT_FLOAT_EQ(p.clip().x, 100);
    EXPECT_FLOAT_EQ(p.clip().w, 200);
    p.pop_clip();
    p.pop_clip();  // one too many keeps the target
    EXPECT_FLOAT_EQ(p.clip().w, 800);
    EXPECT_FLOAT_EQ(p.clip().h, 600);

    // A clip outside the one around it leaves nothing to draw into.
    p.push_clip({0, 0, 100, 100});
    p.push_clip({200, 200, 50, 50});
    before = p.vertices().size();
    p.fill_rect({0, 0, 800, 600}, red);
    EXPECT_EQ(p.vertices().size(), before);
}

TEST(PainterShapes, SoftEdgesReachHalfAPixelOutAndSquareRectsStaySharp) {
    Painter p;
    p.begin_frame(400, 400);
    const Colour c{0, 0.5f, 1, 1};
    p.fill_rect({10, 10, 100, 40}, c);
    Box sharp = bounds(p);
    EXPECT_EQ(p.vertices().size(), 4u);
    EXPECT_FLOAT_EQ(sharp.x0, 10);
    EXPECT_FLOAT_EQ(sharp.x1, 110);

    std::size_t from = p.vertices().size();
    p.fill_rect({10, 100, 100, 40}, c, 12);
    Box round = bounds(p, from);
    EXPECT_NEAR(round.x0, 9.5, 0.01);
    EXPECT_NEAR(round.x1, 110.5, 0.01);
    EXPECT_NEAR(round.y0, 99.5, 0.01);
    // The fringe is clear, the inside is the colour.
    int clear = 0, solid = 0;
    for (std::size_t i = from; i < p.vertices().size(); ++i)
        (p.vertices()[i].rgba[3] == 0 ? clear : solid) += 1;
    EXPECT_EQ(clear, solid);
    // A corner of a rect rounded by 12 lies on the arc, not at the rect's corner.
    for (std::size_t i = from; i < p.vertices().size(); ++i) {
        const auto& v = p.vertices()[i];
        float dx = std::max(0.0f, 22 - v.x), dy = std::max(0.0f, 112 - v.y);
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 12.6f);
    }
    // Rounding more than half the short side makes a pill, never a bow tie.
    from = p.vertices().size();
    p.fill_rect({10, 200, 100, 20}, c, 500);
    Box pill = bounds(p, from);
    EXPECT_NEAR(pill.y1 - pill.y0, 21, 0.01);
    EXPECT_NEAR(pill.x1 - pill.x0, 101, 0.05);
    // Every index points at a vertex of this frame.
    for (std::uint32_t i : p.indices()) EXPECT_LT(i, p.vertices().size());
}

TEST(PainterBatches, AFrameOfShapesTextAndSmallPicturesIsOneDrawCall) {
    Painter p;
    p.set_font(&ui_font());
    p.begin_frame(1280, 720);
    auto small = checker(64, 64);
    auto big = checker(600, 400);
    zd::paint::Image icon{7, 64, 64, small.data()};
    zd::paint::Image photo{8, 600, 400, big.data()};
    const Colour w{1, 1, 1, 1};
    p.fill_rect({0, 0, 100, 100}, w, 10);
    p.text({10, 10}, "Play", 40, w);
    p.image({200, 200, 64, 64}, icon, {0, 0}, {1, 1}, w);
    p.push_clip({0, 0, 300, 300});
    p.fill_circle({50, 50}, 20, w);
    p.stroke_rect({5, 5, 90, 90}, w, 12, 3);
    p.pop_clip();
    p.nine_slice({300, 300, 200, 100}, icon, {16, 16, 16, 16}, w);
    ASSERT_EQ(p.commands().size(), 1u);
    EXPECT_EQ(p.commands()[0].count, p.indices().size());
    EXPECT_EQ(p.commands()[0].texture, 0u);
    EXPECT_TRUE(p.large_images().empty());

    // A picture too big for the atlas draws on its own, and the atlas again after it.
    p.image({0, 0, 600, 400}, photo, {0, 0}, {1, 1}, w);
    p.image({0, 0, 300, 200}, photo, {0, 0}, {0.5f, 1}, w);
    p.text({10, 10}, "Back", 40, w);
    ASSERT_EQ(p.commands().size(), 3u);
    EXPECT_EQ(p.commands()[1].texture, 8u);
    EXPECT_EQ(p.commands()[2].texture, 0u);
    ASSERT_EQ(p.large_images().size(), 1u);  // listed once, used twice
    std::uint32_t total = 0;
    for (const auto& c : p.commands()) {
        EXPECT_EQ(c.first, total);
        total += c.count;
    }
    EXPECT_EQ(total, p.indices().size());
}

// Text placed corner by corner (on a board in the world): each corner where
// the placing puts it, with its depth; a glyph with a corner it cannot place
// (behind the eye) is left out whole; the UI around it keeps the front depth.
TEST(PainterDepth, PlacedTextCarriesEachCornersDepthAndTheUiStaysInFront) {
    Painter p;
    p.set_font(&ui_font());
    p.begin_frame(800, 600);
    const Colour w{1, 1, 1, 1};
    p.fill_rect({0, 0, 50, 50}, w);
    // A slanted board: x squeezed to half and depth rising along the line.
    auto slant = [](vec2 l, zd::vec3& out) {
        out = {100 + l.x * 0.5f, 200 + l.y, 0.25f + l.x * 0.001f};
        return true;
    };
    std::size_t before = p.vertices().size();
    const float width = p.placed_text("Zoo", 40, w, slant);
    EXPECT_NEAR(width, ui_font().measure("Zoo", 40), 0.01f);
    ASSERT_EQ(p.vertices().size() - before, 12u);  // three glyphs, four corners each
    Box b = bounds(p, before);
    EXPECT_GE(b.x0, 100);
    EXPECT_LE(b.x1, 100 + width * 0.5f + 1);
    for (std::size_t i = before; i < p.vertices().size(); ++i) {
        const auto& v = p.vertices()[i];
        EXPECT_NEAR(v.z, 0.25f + (v.x - 100) * 2 * 0.001f, 1e-4f);
    }
    // The last glyph, reaching past three quarters of the line, is dropped; the others stay.
    before = p.vertices().size();
    p.placed_text("Zoo", 40, w,
                  [&](vec2 l, zd::vec3& out) { return l.x < width * 0.75f && slant(l, out); });
    EXPECT_EQ(p.vertices().size() - before, 8u);

    p.text({10, 300}, "Back", 30, w);
    EXPECT_EQ(p.vertices().back().z, zd::paint::kFrontDepth);
    EXPECT_EQ(p.vertices().front().z, zd::paint::kFrontDepth);
    EXPECT_EQ(p.commands().size(), 1u);
}

// Texels of a picture in the atlas are the picture's, edge texels repeated
// around it so that filtering at its edge does not pull in a neighbour.
TEST(PainterBatches, APictureInTheAtlasKeepsItsTexelsAndItsEdge) {
    Painter p;
    p.begin_frame(100, 100);
    std::vector<std::uint8_t> px(4 * 3 * 2);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(10 + i);
    zd::paint::Image img{42, 3, 2, px.data()};
    p.image({0, 0, 30, 20}, img, {0, 0}, {1, 1}, {1, 1, 1, 1});
    ASSERT_EQ(p.vertices().size(), 4u);
    const auto& a = p.atlas();
    int u = static_cast<int>(p.vertices()[0].u), v = static_cast<int>(p.vertices()[0].v);
    EXPECT_FLOAT_EQ(p.vertices()[2].u - p.vertices()[0].u, 3);
    EXPECT_FLOAT_EQ(p.vertices()[2].v - p.vertices()[0].v, 2);
    auto texel = [&](int x, int y) {
        return &a.pixels()[(static_cast<std::size_t>(y) * a.width() + static_cast<std::size_t>(x)) *
                           4];
    };
    for (int y = -1; y <= 2; ++y)
        for (int x = -1; x <= 3; ++x) {
            int sx = std::clamp(x, 0, 2), sy = std::clamp(y, 0, 1);
            EXPECT_EQ(0, std::memcmp(texel(u + x, v + y),
                                     &px[static_cast<std::size_t>(sy * 3 + sx) * 4], 4))
                << x << "," << y;
        }
}

std::size_t pieces_after(const std::vector<std::pair<float, int>>& frames, const std::string& text,
                         std::uint64_t* generation_change = nullptr) {
    Painter p;
    p.set_font(&ui_font());
    std::uint64_t g0 = 0;
    bool first = true;
    for (auto [px, n] : frames)
        for (int i = 0; i < n; ++i) {
            p.begin_frame(1280, 720);
            if (first) g0 = p.atlas().generation(), first = false;
            p.text({10, 600}, text, px, {1, 1, 1, 1});
        }
    if (generation_change) *generation_change = p.atlas().generation() - g0;
    return p.atlas().pieces();
}

TEST(PainterAtlas, ASizeChangeRebuildsTheAtlasWithTheNewSizeOnly) {
    const std::string line = "Come and see me when you are ready!";
    const int stale = static_cast<int>(zd::paint::Atlas::kStaleFrames) + 2;
    std::uint64_t changed = 0;
    // Steady drawing keeps the atlas as it is.
    std::size_t steady = pieces_after({{34, 300}}, line, &changed);
    EXPECT_EQ(changed, 0u);
    // The subtitle setting goes from normal to extra large: for a while both
    // sizes are held, then the atlas is rebuilt and only the new one is.
    std::size_t both = pieces_after({{34, 3}, {51, 3}}, line);
    EXPECT_EQ(both, 2 * steady);
    std::size_t after = pieces_after({{34, 3}, {51, stale}}, line, &changed);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(after, steady);
    EXPECT_EQ(after, pieces_after({{51, 1}}, line));
    // Sizes a fraction of a pixel apart are one size.
    EXPECT_EQ(pieces_after({{34.2f, 2}, {33.8f, 2}}, line), steady);
}

TEST(PainterAtlas, AFullAtlasGrowsKeepingWhatItHolds) {
    // Every Latin-1 letter at sizes up to titles': more than the first page holds.
    Painter p;
    p.set_font(&ui_font());
    p.begin_frame(1280, 720);
    std::string letters;
    for (char32_t cp = 0x21; cp < 0x7F; ++cp) letters += static_cast<char>(cp);
    p.text({0, 0}, letters, 24, {1, 1, 1, 1});
    std::vector<zd::paint::Vertex> small(p.vertices());
    // The texels under each glyph's quad.
    auto glyph_texels = [&](const std::vector<zd::paint::Vertex>& quads) {
        std::vector<std::uint8_t> out;
        const auto& px = p.atlas().pixels();
        for (std::size_t q = 0; q + 3 < quads.size(); q += 4)
            for (int y = static_cast<int>(quads[q].v); y < static_cast<int>(quads[q + 2].v); ++y)
                for (int x = static_cast<int>(quads[q].u); x < static_cast<int>(quads[q + 2].u);
                     ++x)
                    out.push_back(px[(static_cast<std::size_t>(y) * zd::paint::Atlas::kWidth +
                                      static_cast<std::size_t>(x)) *
                                         4 +
                                     3]);
        return out;
    };
    std::vector<std::uint8_t> texels_before = glyph_texels(small);
    ASSERT_GT(texels_before.size(), 1000u);
    for (float px : {60.0f, 84.0f, 120.0f}) p.text({0, 100}, letters, px, {1, 1, 1, 1});
    EXPECT_GT(p.atlas().height(), zd::paint::Atlas::kStartHeight);
    // What was placed before the growth is where it was.
    EXPECT_EQ(glyph_texels(small), texels_before);
    for (std::size_t i = 0; i < small.size(); ++i) EXPECT_EQ(small[i].u, p.vertices()[i].u);
}

}  // namespace
