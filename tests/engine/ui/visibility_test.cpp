/*
 * Checks what the UI shows, in what order and how strongly. collect_ui_nodes lists the elements
 * from the bottom of the picture to the top, each with its frame and its alpha; ui_visibility
 * tells whether a player could see a target and, if not, why and what covers it; collect_draw_list
 * gives the final colours. Tests build a small scene and several change it and look again, since
 * canvases, groups and rects may change between looks and the next look must follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/slider.h"
#include "engine/ui/visibility.h"
#include "ui_fixture.h"

namespace zd::test {
namespace {

TEST_F(UiTest, VisibilityAsAPlayerSeesIt) {
    Button* plain = button("Plain", {100, 100, 100, 100});
    // Its centre is at 1300, beyond 1280, so it counts as outside although 30 pixels of it still
    // show.
    Button* away = button("Away", {1250, 100, 100, 100});  // centre past the right edge
    Button* flat = button("Flat", {300, 100, 100, 0});
    Button* clear = button("Clear", {500, 100, 100, 100});
    clear->object().get_component<UiImage>()->color.a = 0;
    Object* faded = element("Faded", {0, 300, 400, 200});
    faded->add_component<CanvasGroup>()->alpha = 0;
    // Its own picture is opaque; the group's alpha of 0 alone makes it invisible.
    button("InFadedGroup", {100, 50, 100, 100}, faded);
    // Its own label is no cover; a sheet that lets the pointer through is.
    Button* labelled = button("Labelled", {700, 100, 100, 100});
    // Lies over the centre of Labelled at 750, 150, yet as a child it is part of the button.
    panel("Badge", {10, 10, 80, 80}, &labelled->object());
    Button* sheeted = button("Sheeted", {900, 100, 100, 100});
    panel("Sheet", {850, 50, 200, 200})->get_component<UiImage>()->raycastTarget = false;
    // A dim veil (below one half) and a half-filled bar leave the centre seen.
    Button* veiled = button("Veiled", {100, 550, 100, 100});
    panel("Veil", {50, 500, 200, 200})->get_component<UiImage>()->color.a = 0.49f;
    Button* barred = button("Barred", {500, 550, 100, 100});
    panel("Bar", {500, 550, 100, 100})->get_component<UiImage>()->fillAmount = 0.4f;
    // A slider draws its own parts, picture or not; an empty button draws nothing.
    Object* slider = element("Speed", {700, 300, 200, 40});
    slider->add_component<Slider>();
    Object* empty = element("Empty", {1000, 300, 100, 100});
    empty->add_component<Button>();
    Button* shaded = button("Shaded", {900, 550, 100, 100});
    // Exactly one half already covers, where the 0.49 of Veil does not.
    panel("Shade", {850, 500, 200, 200})->get_component<UiImage>()->color.a = 0.5f;

    struct Case {
        Object* target;
        const char* why;  // "" = visible
        // Name of the object expected in the cover of the result, null where nothing covers the
        // target.
        const char* cover;
    };
    const Case cases[] = {
        {&plain->object(), "", nullptr},
        {&away->object(), "/Canvas/Away lies outside the screen", nullptr},
        {&flat->object(), "/Canvas/Flat has no size on the screen", nullptr},
        {&clear->object(), "/Canvas/Clear is fully transparent", nullptr},
        {world.find("/Canvas/Faded/InFadedGroup"), "/Canvas/Faded/InFadedGroup is fully transparent", nullptr},
        {&labelled->object(), "", nullptr},
        {&sheeted->object(), "/Canvas/Sheeted is covered by /Canvas/Sheet", "Sheet"},
        {&veiled->object(), "", nullptr},
        {&barred->object(), "", nullptr},
        {&shaded->object(), "/Canvas/Shaded is covered by /Canvas/Shade", "Shade"},
        {slider, "", nullptr},
        {empty, "/Canvas/Empty draws nothing", nullptr},
    };
    for (const Case& c : cases) {
        // world.find may return null, and the next line dereferences the target.
        ASSERT_NE(c.target, nullptr);
        Visibility v = ui_visibility(world, *c.target);
        EXPECT_EQ(v.why, c.why);
        // True for an empty why: the bool has to agree with the reason.
        EXPECT_EQ(bool(v), !*c.why);
        EXPECT_EQ(v.cover ? v.cover->name() : std::string(), c.cover ? c.cover : "");
    }
}

TEST_F(UiTest, ANestedCanvasThatOverridesSortingDrawsInItsOwnPlace) {
    // A screen inside a low canvas, above a fade on a higher root canvas.
    canvas->sortOrder = 10;
    // From here on this name hides the fixture's Screen service.
    Object* screen = element("Screen", {0, 0, 1280, 720});
    Canvas* own = screen->add_component<Canvas>();
    // 30 lifts the nested canvas over Fades at 20, while its parent stays below at 10. The number
    // counts only together with overrideSorting: when that is switched off later, the order stays
    // 30 and has no effect.
    own->sortOrder = 30;
    own->overrideSorting = true;
    Button* next = button("Next", {590, 310, 100, 100}, screen);
    Object* fades = world.create_object("Fades");
    fades->add_component<Canvas>()->sortOrder = 20;
    Object* fade = panel("Fade", {0, 0, 1280, 720}, fades);
    fade->get_component<UiImage>()->raycastTarget = false;
    fade->get_component<UiImage>()->color = {0, 0, 0, 1};

    auto order = [&] {
        std::vector<std::string> names;
        for (const UiNode& n : collect_ui_nodes(world)) names.push_back(n.object->name());
        return names;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"Canvas", "Fades", "Fade", "Screen", "Next"}));
    EXPECT_TRUE(ui_visibility(world, next->object()));
    ASSERT_TRUE(ui->press(next->object()));
    frame();
    frame();
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=Next"});

    // Without the override it draws with its parent canvas, under the fade.
    own->overrideSorting = false;
    EXPECT_EQ(order(), (std::vector<std::string>{"Canvas", "Screen", "Next", "Fades", "Fade"}));
    EXPECT_EQ(ui_visibility(world, next->object()).why, "/Canvas/Screen/Next is covered by /Fades/Fade");
}

TEST_F(UiTest, CanvasGroupsMultiplyTheAlphaOfEverythingUnderThem) {
    Object* outer = element("Outer", {0, 0, 400, 400});
    outer->add_component<CanvasGroup>()->alpha = 0.5f;
    Object* inner = element("Inner", {0, 0, 400, 400}, outer);
    CanvasGroup* g = inner->add_component<CanvasGroup>();
    g->alpha = 0.5f;
    panel("Pic", {0, 0, 100, 100}, inner)->get_component<UiImage>()->color.a = 0.8f;
    auto pic_alpha = [&] {
        for (const UiDrawItem& d : ui::collect_draw_list(world))
            if (d.path == "/Canvas/Outer/Inner/Pic") return d.colour.a;
        // No alpha is negative, so a picture missing from the list fails the comparison.
        return -1.0f;
    };
    // 0.5 x 0.5 x 0.8 = 0.2 with both groups, and 0.5 x 0.8 = 0.4 once the inner one is off.
    EXPECT_FLOAT_EQ(pic_alpha(), 0.2f);
    g->set_enabled(false);  // a disabled group leaves its subtree alone
    EXPECT_FLOAT_EQ(pic_alpha(), 0.4f);
}

// The UI system keeps what it found of the UI's shape from one look to the
// next. After each change a look must give what a look afresh gives, frames
// and alphas bit for bit, and each node sit where layout_of puts it (and so
// be pressed where a press lands).
TEST_F(UiTest, NodesKeptFromLookToLookAreThoseOfALookAfresh) {
    Object* menu = element("Menu", {100, 100, 400, 400});
    CanvasGroup* fade = menu->add_component<CanvasGroup>();
    fade->alpha = 0.5f;
    Object* item = panel("Item", {10, 10, 100, 50}, menu);
    Object* icon = panel("Icon", {5, 5, 20, 20}, item);
    Object* layer = element("Layer", {0, 0, 1280, 720});
    Canvas* own = layer->add_component<Canvas>();
    CanvasGroup* layer_fade = layer->add_component<CanvasGroup>();
    layer_fade->alpha = 0.75f;
    panel("Popup", {500, 200, 200, 200}, layer);
    Object* side = world.create_object("Side");
    side->add_component<Canvas>()->sortOrder = 5;
    panel("Bar", {0, 0, 50, 720}, side);
    // Applied in this order to one scene, each on top of those before it, so an entry moved or
    // dropped changes what the later ones meet. Removed components matter twice: right after the
    // removal and again once the frame has ended.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a group faded", [&] { fade->alpha = 0.25f; }},
        {"a group disabled", [&] { fade->set_enabled(false); }},
        {"an element moved by its transform", [&] { item->set_local_position({30, 0, 0}); }},
        {"an element's rect resized", [&] { item->get_component<UiRect>()->sizeDelta = {200, 80}; }},
        {"an element deactivated", [&] { item->set_active(false); }},
        {"the element active again", [&] { item->set_active(true); }},
        {"a nested canvas taking a place of its own", [&] {
             // At 10 Layer draws above Side, which has 5; the next entry puts it below with 1.
             own->overrideSorting = true;
             own->sortOrder = 10;
         }},
        {"that canvas sorted below another", [&] { own->sortOrder = 1; }},
        {"a group taken off that canvas's object", [&] { layer->remove_component(layer_fade); }},
        {"a rect taken off, there until the frame ends", [&] { item->remove_component(item->get_component<UiRect>()); }},
        {"a group taken off", [&] { menu->remove_component(fade); }},
        {"the end of the frame", [&] { frame(); }},
        {"the nested canvas disabled", [&] { own->set_enabled(false); }},
        {"an element added", [&] { panel("Late", {0, 600, 100, 100}, menu); }},
        {"an element moved to another canvas", [&] { icon->set_parent(side, false); }},
    };
    auto look = [&] {
        std::vector<std::string> out;
        const std::vector<UiNode> nodes = collect_ui_nodes(world);
        for (const UiNode& n : nodes) {
            std::ostringstream line;
            const ScreenRect& r = n.frame.rect;
            // hexfloat writes the exact value, so two lines are equal only when no bit differs;
            // rounded decimals could hide a small drift.
            line << std::hexfloat << n.object->name() << " " << r.x << " " << r.y << " " << r.w << " " << r.h
                 << " " << n.frame.scale.x << " " << n.frame.scale.y << " " << n.alpha;
            out.push_back(line.str());
            EXPECT_EQ(layout_of(*n.object).rect, r) << n.object->name();
            // The point found from the list in hand must be the one found without it.
            EXPECT_EQ(UiSystem::press_point(*n.object, nodes), UiSystem::press_point(*n.object)) << n.object->name();
        }
        return out;
    };
    auto afresh = [&] {
        world.shape_changed();  // nothing kept holds
        return look();
    };
    // Canvas, Menu, Item, Icon, Layer, Popup, Side and Bar. This look also fills what is kept, so
    // that the first change has something to make stale.
    ASSERT_EQ(look().size(), 8u);
    for (auto& [what, change] : changes) {
        change();
        // Has to be taken before afresh(), which throws away what was kept. That second look in
        // turn leaves the state that the next change is tested against.
        std::vector<std::string> kept = look();
        EXPECT_EQ(kept, afresh()) << what;
    }
}

}  // namespace
}  // namespace zd::test

namespace zd::test {
namespace {

TEST_F(UiTest, SomethingInTheWorldIsSeenUnlessTheUiCoversWhereItShows) {
    Object* label = world.create_object("Door_Label");  // drawn beneath all of the UI
    Object* fade = panel("Fade", {0, 0, 640, 720});
    fade->get_component<UiImage>()->raycastTarget = false;
    // The label has no UiRect, so the caller passes where it shows on the screen. The fade spans x
    // from 0 to 640: it covers 300 to 340 and leaves 900 to 940 free.
    EXPECT_EQ(ui_visibility(world, *label, {300, 300, 40, 40}).why, "/Door_Label is covered by /Canvas/Fade");
    EXPECT_TRUE(ui_visibility(world, *label, {900, 300, 40, 40}));
    EXPECT_EQ(ui_visibility(world, *label, {1300, 300, 40, 40}).why, "/Door_Label lies outside the screen");
    // A fade with alpha 0 covers nothing, though it still lies over the label.
    fade->get_component<UiImage>()->color.a = 0;
    EXPECT_TRUE(ui_visibility(world, *label, {300, 300, 40, 40}));
}

}  // namespace
}  // namespace zd::test
