/*
 * Checks which control a pointer press reaches and what it sets off. Tests place pictures and
 * buttons on the fixture's canvas, send pointer positions through Input with a frame after each
 * step, and read back the operations that the Receiver wrote down. Buttons that overlap are bound
 * to different operations, or told apart by the selection that Hit reports. calls() empties the
 * record as it reads it, so an expectation covers just what has happened since the read before.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace zd::test {
namespace {

TEST_F(UiTest, TheTopElementTakesThePress) {
    Button* lower = button("Lower", {100, 100, 200, 100});
    Button* upper = button("Upper", {150, 120, 200, 100});
    // Assigning replaces the Hit that button() put in, where push_back would add a second binding.
    upper->onClick = {bind("Down")};  // tells the two apart
    click({200, 150});                // inside both: the later sibling lies on top
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"});
    // 120 lies left of Upper's edge at 150, and 110 above its top at 120.
    click({120, 110});  // only the lower one
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=Lower"});
    (void)lower;
}

TEST_F(UiTest, InactiveParentsHideTheirChildrenFromThePointer) {
    button("Below", {100, 100, 200, 100});
    Object* popup = panel("Popup", {0, 0, 1280, 720});
    Button* ok = button("Ok", {100, 100, 200, 100}, popup);
    ok->onClick = {bind("Down")};
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"});
    // Ok's own active flag stays as it was; switching off the parent is enough to take the whole
    // popup out of the pointer's way.
    popup->set_active(false);
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=Below"});
}

TEST_F(UiTest, WhatCatchesThePointerAndWhatLetsItThrough) {
    button("Target", {100, 100, 200, 100});
    Object* cover = panel("Cover", {0, 0, 1280, 720});
    auto* cover_img = cover->get_component<UiImage>();
    struct Case {
        const char* what;
        bool blocks;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"an opaque picture blocks", true, [&] {}},
        {"a disabled picture does not", false, [&] { cover_img->set_enabled(false); }},
        {"a picture that is no raycast target does not", false,
         [&] { cover_img->raycastTarget = false; }},
        {"a fully transparent picture does not", false, [&] { cover_img->color.a = 0; }},
        {"a label does not", false,
         [&] { cover_img->set_enabled(false), cover->add_component<Text>(); }},
        {"a label marked as raycast target does", true,
         [&] {
             cover_img->set_enabled(false);
             // Needs the Text that the case before added to the cover; run alone or earlier, this
             // case would find none here.
             cover->get_component<Text>()->raycastTarget = true;
         }},
    };
    for (const Case& c : cases) {
        // The cases share one cover, so each starts from an enabled picture in the default colour
        // that is a raycast target. The Text stays once added and has to be turned off as a
        // raycast target by hand.
        cover_img->set_enabled(true);
        cover_img->raycastTarget = true;
        cover_img->color = Colour{};
        if (auto* t = cover->get_component<Text>()) t->raycastTarget = false;
        c.set();
        click({150, 150});
        EXPECT_EQ(calls().size(), c.blocks ? 0u : 1u) << c.what;
    }
}

TEST_F(UiTest, APressOnAPartOfAButtonGoesToTheButton) {
    Button* b = button("Play", {100, 100, 200, 100});
    // Placed relative to the button: it starts at 110, 110 on the screen, so the click at 115, 115
    // lands on it.
    Object* icon = panel("Icon", {10, 10, 50, 50}, &b->object());
    world.create_object("Caption", icon)->add_component<Text>()->raycastTarget = true;
    // Neither Icon nor Caption has a Button, so the press is handed up to a parent that has one,
    // and that parent becomes the selection.
    click({115, 115});
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=Play"});
}

TEST_F(UiTest, HigherCanvasSortOrderDrawsAndCatchesOnTop) {
    Object* overlay = world.create_object("Overlay");
    overlay->add_component<Canvas>()->sortOrder = 5;
    Button* top = button("OnOverlay", {100, 100, 200, 100}, overlay);
    top->onClick = {bind("Down")};
    // Created later, but in a canvas that draws first.
    button("OnMain", {100, 100, 200, 100});
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"});
    overlay->get_component<Canvas>()->sortOrder = -1;
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=OnMain"});
}

// Canvases of one sortOrder draw in hierarchy order: a canvas moved behind
// the others comes on top, a canvas added or switched off counts at once.
TEST_F(UiTest, CanvasesOfOneSortOrderFollowTheHierarchyAsItChanges) {
    auto overlay = [&](const char* name, const char* op) {
        Object* o = world.create_object(name);
        o->add_component<Canvas>();
        button(std::string(name) + "_Button", {100, 100, 200, 100}, o)->onClick = {bind(op)};
        return o;
    };
    Object* first = overlay("First", "Down");
    Object* second = overlay("Second", "Up");
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Up"}) << "the later root lies on top";
    // Shelf is created after Second and so stands behind it among the roots; First moves along
    // with it.
    first->set_parent(world.create_object("Shelf"));  // under a root after the others
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"}) << "moved behind the others";
    Object* third = overlay("Third", "Hit");
    click({150, 150});
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(ui->control_at({150, 150}), third->get_component_in_children<Button>()) << "a new root on top";
    third->set_active(false);
    // With Third off, First would be on top again by hierarchy, so an Up shows that Second's order
    // of 1 outweighs it.
    second->get_component<Canvas>()->sortOrder = 1;
    click({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{"Up"}) << "the higher order wins again";
}

TEST_F(UiTest, ANotInteractableButtonIgnoresClicksButStillCoversWhatIsUnder) {
    button("Under", {100, 100, 200, 100});
    Button* locked = button("Locked", {100, 100, 200, 100});
    locked->onDown = {bind("Down")};
    locked->onUp = {bind("Up")};
    locked->interactable = false;
    click({150, 150});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(ui->selected(), nullptr);

    locked->interactable = true;
    click({150, 150});
    EXPECT_EQ(calls(), (std::vector<std::string>{"Down", "Up", "Hit selected=Locked"}));
}

TEST_F(UiTest, ClicksCallTheBoundOperationThroughTheRegistry) {
    Button* b = button("Play", {100, 100, 200, 100});
    // This binding names the component as well as the object, and carries a number for Value;
    // std::to_string writes 2.5 with six decimals as 2.500000.
    Binding named = bind("Value");
    named.component = "Receiver";
    named.arg = 2.5f;
    b->onClick.push_back(named);
    int listened = 0;
    b->clicked.add([&] { ++listened; });
    click({150, 150});
    EXPECT_EQ(calls(), (std::vector<std::string>{"Hit selected=Play", "Value 2.500000"}));
    EXPECT_EQ(listened, 1);
    // One trace event for each of the two bound operations; the listener added to clicked leaves
    // none. bind() names no component for Hit, yet the event gives it.
    auto traced = world.trace().of_kind("trace");
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["what"], "Receiver.Hit");
}

TEST_F(UiTest, AClickNeedsTheDownAndTheUpOnTheSameButton) {
    Button* a = button("A", {100, 100, 200, 100});
    a->onUp = {bind("Up")};
    button("B", {400, 100, 200, 100});
    down({150, 150});
    up({450, 150});                                      // slid off A onto B
    EXPECT_EQ(calls(), std::vector<std::string>{"Up"});  // A is let go, nothing clicked
    // Now the press starts on B, which has no onUp, and is let go over A. A was not pressed this
    // time, so its onUp stays silent too.
    down({450, 150});
    input->pointer_move(0, {150, 150});
    frame();
    up({150, 150});
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, TheSelectionIsTheLastControlPressed) {
    button("First", {100, 100, 200, 100});
    button("Second", {400, 100, 200, 100});
    EXPECT_EQ(ui->selected(), nullptr);
    click({150, 150});
    // The click's operation already sees its button as the selection (the game
    // hides "the button just pressed" this way).
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=First"});
    EXPECT_EQ(ui->selected()->name(), "First");
    click({450, 150});
    EXPECT_EQ(ui->selected()->name(), "Second");
    click({900, 600});  // nothing there
    EXPECT_EQ(ui->selected(), nullptr);

    // Selects First anew, then destroys it: the selection must be cleared rather than point to an
    // object that is gone.
    click({150, 150});
    world.destroy(world.find("/Canvas/First"));
    frame();
    EXPECT_EQ(ui->selected(), nullptr);
}

TEST_F(UiTest, AHeldButtonReportsDownAndUpAlsoAtTimeScaleZero) {
    Button* speed = button("SpeedUp", {100, 100, 120, 120});
    speed->onClick.clear();
    speed->onDown = {bind("Down")};
    speed->onUp = {bind("Up")};
    world.set_time_scale(0);
    down({150, 150});
    EXPECT_TRUE(speed->is_held());
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"});
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(speed->is_held());
    EXPECT_TRUE(calls().empty());
    up({600, 600});  // let go somewhere else: still an up
    EXPECT_FALSE(speed->is_held());
    EXPECT_EQ(calls(), std::vector<std::string>{"Up"});
}

TEST_F(UiTest, TouchTargetsAreAtLeast48DpWithoutGrowingThePicture) {
    Button* tiny = button("Tiny", {200, 200, 10, 10});  // centre (205, 205)
    struct Case {
        float dpi;
        float dx;
        bool hits;
    };
    const Case cases[] = {
        {1, 0, true}, {1, 23, true}, {1, 25, false}, {2, 47, true}, {2, 49, false}};
    // 48 dp reach 24 dp to each side of the centre. At scale 1 that is 24 pixels, so +23 hits and
    // +25 misses; at scale 2 it is 48 pixels, so +47 hits and +49 misses.
    for (const Case& c : cases) {
        screen->dpi_scale = c.dpi;
        click({205 + c.dx, 205});
        EXPECT_EQ(!calls().empty(), c.hits) << "dpi " << c.dpi << " at +" << c.dx;
    }
    EXPECT_EQ(tiny->object().get_component<UiRect>()->screen_rect(),
              (ScreenRect{200, 200, 10, 10}));
}

TEST_F(UiTest, FindsTheButtonBoundToAnOperation) {
    // Bound to Hit as well and created first, so a search that ignored interactable would find
    // this one.
    Button* locked = button("Locked", {100, 100, 100, 100});
    locked->interactable = false;
    button("Open", {300, 100, 100, 100});
    Object* found = ui->find_bound_button("Receiver", "Hit");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "Open");
    EXPECT_EQ(ui->find_bound_button("Receiver", "Nope"), nullptr);
    EXPECT_EQ(ui->find_bound_button("Canvas", "Hit"), nullptr);
}

}  // namespace
}  // namespace zd::test
