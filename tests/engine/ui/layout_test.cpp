/*
 * Checks how a UiRect turns anchors, pivot, position and size into a rectangle in screen pixels.
 * The main test lays out one table of placements on a table of screens with expected results; the
 * others cover children inside a parent and the offsets around the anchors. screen_rect is read
 * straight after a change, with no frame in between, so it has to answer from the current state.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace zd::test {
namespace {

// Compares with a tolerance of a hundredth of a pixel, as scaling works in floats. The text in
// what tells which element and screen failed.
void expect_rect(const ScreenRect& got, const ScreenRect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// The size is added to the span between the anchors. Where both anchors coincide it is the size
// itself; for "stretched" a span of 1280 with -20 gives a width of 1260.
struct Placement {
    const char* name;
    vec2 anchor_min, anchor_max, pivot, position, size;
};

// Centre-pinned, corner-pinned (top-left and bottom-right) and stretched elements.
const Placement kPlacements[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
    {"top-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
    {"bottom-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}},
    {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
    {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}},
};

// The rectangles in want stand in the same order as kPlacements. A new placement needs one more in
// each screen, since a missing entry would silently become a rectangle of zeros.
struct ScreenCase {
    int w, h;
    float match;
    ScreenRect want[std::size(kPlacements)];
};

// The last screen worked through: the scale is 640 / 1280 = 0.5, so its height of 720 is 1440
// reference pixels. The centred element starts at (1440 - 100) / 2 = 670 of those, which is 335 on
// the screen.
const ScreenCase kScreens[] = {
    // The reference resolution: reference pixels are screen pixels.
    {1280,
     720,
     0.5f,
     {{540, 310, 200, 100},
      {10, 20, 100, 50},
      {1170, 660, 100, 50},
      {10, 10, 1260, 700},
      {0, 0, 1280, 80}}},
    // Twice the size: everything doubles.
    {2560,
     1440,
     0.5f,
     {{1080, 620, 400, 200},
      {20, 40, 200, 100},
      {2340, 1320, 200, 100},
      {20, 20, 2520, 1400},
      {0, 0, 2560, 160}}},
    // Wider, matching the height: same sizes, corners and stretches follow the width.
    {1920,
     720,
     1.0f,
     {{860, 310, 200, 100},
      {10, 20, 100, 50},
      {1810, 660, 100, 50},
      {10, 10, 1900, 700},
      {0, 0, 1920, 80}}},
    // Half the width, matching the width: half size.
    {640,
     720,
     0.0f,
     {{270, 335, 100, 50}, {5, 10, 50, 25}, {585, 690, 50, 25}, {5, 5, 630, 710}, {0, 0, 640, 40}}},
};

TEST_F(UiTest, AnchorsAndOffsetsScaleToTheScreen) {
    std::vector<UiRect*> rects;
    for (const Placement& p : kPlacements) {
        Object* o = world.create_object(p.name, root);
        auto* r = o->add_component<UiRect>();
        r->anchorMin = p.anchor_min;
        r->anchorMax = p.anchor_max;
        r->pivot = p.pivot;
        r->anchoredPosition = p.position;
        r->sizeDelta = p.size;
        rects.push_back(r);
    }
    // The elements are set up once and kept; just the screen and the canvas's match value change
    // between the cases.
    for (const ScreenCase& s : kScreens) {
        screen->width = s.w;
        screen->height = s.h;
        canvas->matchWidthOrHeight = s.match;
        for (std::size_t i = 0; i < rects.size(); ++i)
            expect_rect(rects[i]->screen_rect(), s.want[i],
                        std::string(kPlacements[i].name) + " on " + std::to_string(s.w) + "x" +
                            std::to_string(s.h));
    }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentAndFollowItsScale) {
    Object* box = element("Box", {100, 100, 400, 200});
    auto* child = world.create_object("Inset", box)->add_component<UiRect>();
    child->stretch({10, 10}, {-10, -10});
    auto* corner = world.create_object("Corner", box)->add_component<UiRect>();
    // Pins the child to the parent's top-right corner by its own top-right corner, so its left
    // edge is at 100 + 400 - 50 = 450.
    corner->anchorMin = corner->anchorMax = {1, 0};
    corner->pivot = {1, 0};
    corner->sizeDelta = {50, 50};
    expect_rect(child->screen_rect(), {110, 110, 380, 180}, "inset");
    expect_rect(corner->screen_rect(), {450, 100, 50, 50}, "corner");

    // A pulsing parent (scale 2 around its pivot, the top-left) doubles the
    // offsets of its children as well as its own size.
    box->set_local_scale({2, 2, 1});
    expect_rect(box->get_component<UiRect>()->screen_rect(), {100, 100, 800, 400}, "scaled box");
    // The inset of 10 becomes 20 on each side: 100 + 20 = 120 for the edge and 800 - 40 = 760 for
    // the width.
    expect_rect(child->screen_rect(), {120, 120, 760, 360}, "scaled inset");
    // Moving the object moves the element (animated positions).
    box->set_local_scale({1, 1, 1});
    // The object's position is added to the place the anchors give: the inset moves from 110, 110
    // to 140, 90. A negative y moves it up the screen.
    box->set_local_position({30, -20, 0});
    expect_rect(child->screen_rect(), {140, 90, 380, 180}, "moved inset");
}

TEST_F(UiTest, OffsetsAreTheEdgesAroundTheAnchors) {
    auto* r = element("E", {0, 0, 10, 10})->get_component<UiRect>();
    // An off-centre pivot shows that the offsets name edges and not the pivot point. That point
    // lies at 20 + 0.25 * 100 = 45 across and 30 + 0.5 * 50 = 55 down, yet both offsets read back
    // unchanged.
    r->pivot = {0.25f, 0.5f};
    r->set_offsets({20, 30}, {120, 80});
    EXPECT_EQ(r->sizeDelta, vec2(100, 50));
    EXPECT_EQ(r->offset_min(), vec2(20, 30));
    EXPECT_EQ(r->offset_max(), vec2(120, 80));
    expect_rect(r->screen_rect(), {20, 30, 100, 50}, "from offsets");
}

}  // namespace
}  // namespace zd::test
