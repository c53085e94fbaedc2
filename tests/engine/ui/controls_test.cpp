#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace zd::test {
namespace {

// A child's quick second tap: a button that starts a task takes one click
// until it is shown again; any other button takes every click.
TEST_F(UiTest, AButtonThatStartsATaskTakesOneClickUntilItIsShownAgain) {
    Button* go = button("Go", {100, 100, 200, 80});
    go->onClick = {bind("Start")};
    button("Other", {400, 100, 200, 80});
    click({200, 140});
    click({200, 140});
    click({500, 140});
    click({500, 140});
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Start", "Hit selected=Other", "Hit selected=Other"}));
    EXPECT_TRUE(go->spent());
    EXPECT_EQ(world.trace().of_kind("spent").size(), 1u);
    // Shown again (as a station does when the child walks back in): fresh.
    go->object().set_active(false);
    frame();
    go->object().set_active(true);
    frame();
    EXPECT_FALSE(go->spent());
    click({200, 140});
    EXPECT_EQ(calls(), std::vector<std::string>{"Start"});
    // Set active while already active is no showing again.
    go->object().set_active(true);
    click({200, 140});
    EXPECT_TRUE(calls().empty());
    // A script's click is a click like any other.
    go->object().set_active(false);
    go->object().set_active(true);
    go->click();
    go->click();
    EXPECT_EQ(calls(), std::vector<std::string>{"Start"});
}

// The slider covers x from 100 to 500, so a press at 200 is (200 - 100) / 400 = 0.25 of the way,
// or 25 on a range of 0 to 100. A move to 400 gives 75, and the release at 900 stops at the
// maximum.
TEST_F(UiTest, DraggingASliderSetsItsValueAndCallsTheBinding) {
    Object* o = element("Speed", {100, 100, 400, 40});
    auto* s = o->add_component<Slider>();
    s->minValue = 0;
    s->maxValue = 100;
    s->onValueChanged = {bind("Value")};
    down({200, 120});  // a quarter along
    EXPECT_FLOAT_EQ(s->value(), 25);
    input->pointer_move(0, {400, 120});
    frame();
    EXPECT_FLOAT_EQ(s->value(), 75);
    up({900, 120});  // past the end: clamped
    EXPECT_FLOAT_EQ(s->value(), 100);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Value 25.000000", "Value 75.000000", "Value 100.000000"}));

    s->set_value(100);  // no change, no call
    s->wholeNumbers = true;
    // Rounded to the nearest whole number: 41.6 is stored and reported as 42.
    s->set_value(41.6f);
    // Changes the value silently, which is why the list below holds no call for 3.
    s->set_value_without_notify(3);
    EXPECT_FLOAT_EQ(s->value(), 3);
    EXPECT_EQ(calls(), std::vector<std::string>{"Value 42.000000"});

    s->interactable = false;
    // A working slider would jump to about 12 here, so an unchanged 3 shows that the press was
    // ignored.
    click({150, 120});
    EXPECT_FLOAT_EQ(s->value(), 3);
}

TEST_F(UiTest, ScrollbarValuesFollowTheHandleAndTheScript) {
    Object* o = element("Cam", {100, 100, 400, 40});
    auto* bar = o->add_component<Scrollbar>();
    bar->size = 0.25f;
    bar->onValueChanged = {bind("Value")};
    // The handle is a quarter of the bar: its centre runs from 50 to 350 px in.
    down({100 + 200, 120});
    // The handle is 100 px wide and its centre has 300 px to travel. Pressed 200 px in, the value
    // is (200 - 50) / 300 = 0.5, and the handle's left edge stands at 100 + 0.5 * 300 = 250.
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(bar->handle_rect({100, 100, 400, 40}), (ScreenRect{250, 100, 100, 40}));
    // 10 px in lies before the first place the centre can reach, so the value is held at 0.
    up({100 + 10, 120});
    EXPECT_FLOAT_EQ(bar->value(), 0);
    // The scripted way to move a bar calls the binding just as a drag does.
    ASSERT_TRUE(ui->slide(*o, 1));
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Value 0.500000", "Value 0.000000", "Value 1.000000"}));
    EXPECT_FALSE(ui->slide(*root, 1));  // no bar there
}

TEST_F(UiTest, ADropdownOpensChoosesAnOptionAndCallsTheBindingWithIt) {
    Object* o = panel("Banners", {100, 100, 300, 50});
    auto* d = o->add_component<Dropdown>();
    d->options = {"Destroy", "Top", "Smart", "Custom"};
    // The two bindings are called in this order. "Pick" is recorded with the chosen index,
    // "Changed" without a value.
    d->onValueChanged = {bind("Pick"), bind("Changed")};
    click({200, 125});
    ASSERT_TRUE(d->expanded());
    // Options are listed under the control, one control height each.
    click({200, 100 + 50 + 2 * 50 + 25});
    // The press was at y = 275, the middle of the third row, which runs from 250 to 300. Rows
    // count from 0, so the value is 2.
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Pick 2", "Changed"}));

    // A press outside the open list only closes it, even over another button.
    button("Behind", {600, 100, 100, 100});
    click({200, 125});
    click({650, 150});
    EXPECT_FALSE(d->expanded());
    EXPECT_TRUE(calls().empty());

    // Choosing the option already chosen changes nothing.
    ASSERT_TRUE(ui->choose(*o, 2));
    EXPECT_TRUE(calls().empty());
    ASSERT_TRUE(ui->choose(*o, 0));
    EXPECT_EQ(calls(), (std::vector<std::string>{"Pick 0", "Changed"}));
    // Four options are numbered 0 to 3, so 4 is the first number out of range.
    UiResult bad = ui->choose(*o, 4);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.reason.find("no option 4"), std::string::npos) << bad.reason;
}

TEST_F(UiTest, ADropdownNearTheBottomListsItsOptionsAbove) {
    auto* d = panel("Low", {100, 650, 300, 50})->add_component<Dropdown>();
    d->options = {"a", "b"};
    // Below the control the two rows would run from 700 to 800, past the screen's 720. They move
    // above it and start at 650 - 2 * 50 = 550, with the first option still on top.
    auto rects = d->item_rects({100, 650, 300, 50}, 720);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (ScreenRect{100, 550, 300, 50}));
    EXPECT_EQ(rects[1], (ScreenRect{100, 600, 300, 50}));
}

TEST_F(UiTest, AToggleFlipsOnClick) {
    Object* o = panel("Sound", {100, 100, 60, 60});
    auto* t = o->add_component<Toggle>();
    t->onValueChanged = {bind("Changed")};
    click({130, 130});
    EXPECT_TRUE(t->is_on());
    click({130, 130});
    EXPECT_FALSE(t->is_on());
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(UiTest, TextChangesWriteTextEvents) {
    Object* o = element("Subtitle", {0, 600, 1280, 100});
    auto* t = o->add_component<Text>();
    t->set_text("Mom, can I go to the zoo?");
    t->set_text("Mom, can I go to the zoo?");  // the same text: no event
    t->set_text("");
    auto ev = world.trace().of_kind("text");
    // One event for the first text and one for clearing it; an empty text counts as a change.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["path"], "/Canvas/Subtitle");
    EXPECT_EQ(ev[0]["text"], "Mom, can I go to the zoo?");
    EXPECT_EQ(ev[1]["text"], "");
}

// The UI keeps its own list of buttons; after each change it must list what
// a walk of the whole world finds, in the same order.
TEST_F(UiTest, ButtonListMatchesTheWorldAsButtonsComeAndGo) {
    Button* a = button("A", {0, 0, 10, 10});
    Object* menu = element("Menu", {0, 0, 10, 10});
    Button* b = button("B", {0, 0, 10, 10}, menu);
    Button* c = button("C", {0, 0, 10, 10});
    Object* shelf = world.create_unborn("Shelf");
    // The steps build on each other and must keep their order. Once a step has removed a or
    // destroyed b's object, no later step may use that pointer.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a button added to an earlier object", [&] { a->object().add_component<Button>(); }},
        {"a button's object moved behind another", [&] { a->object().set_parent(menu); }},
        {"a tree moved behind the rest", [&] { menu->set_parent(nullptr); }},
        {"a button disabled", [&] { c->set_enabled(false); }},
        {"a parent deactivated", [&] { menu->set_active(false); }},
        {"the parent active again", [&] { menu->set_active(true); }},
        {"the button enabled again", [&] { c->set_enabled(true); }},
        {"a button on an object still being built", [&] { shelf->add_component<Button>(); }},
        {"the tree brought to life", [&] { world.bring_to_life(shelf); }},
        {"a button removed", [&] { a->object().remove_component(a); }},
        {"an object destroyed at once", [&] { world.destroy_immediate(&b->object()); }},
        {"a copy made", [&] { world.instantiate(*menu, root); }},
        {"the end of the frame", [&] { frame(); }},
    };
    // The live ones: the walk's buttons that are active and enabled.
    auto live_in_world = [&] {
        std::vector<Button*> out;
        for (Button* found : world.find_components<Button>(true))
            if (found->active_and_enabled()) out.push_back(found);
        return out;
    };
    EXPECT_EQ(ui->buttons(), (std::vector<Button*>{a, b, c}));
    EXPECT_EQ(ui->live_buttons(), (std::vector<Button*>{a, b, c}));
    // Both lists are compared after each step, element by element, so a button in the wrong place
    // fails as surely as a missing one. The step's text names the culprit.
    for (auto& [what, change] : changes) {
        change();
        EXPECT_EQ(ui->buttons(), world.find_components<Button>()) << what;
        EXPECT_EQ(ui->buttons(true), world.find_components<Button>(true)) << what;
        EXPECT_EQ(ui->live_buttons(), live_in_world()) << what;
    }
}

}  // namespace
}  // namespace zd::test
