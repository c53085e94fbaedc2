/*
 * Presses buttons from code by naming the object instead of a screen position. press, pointer_down
 * and pointer_up hand the pointer to Input, so the button acts only when the next frame runs, as
 * with a finger. A request that cannot be met comes back with a reason and leaves nothing behind
 * for later frames.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace zd::test {
namespace {

TEST_F(UiTest, PressClicksThroughInputOverTwoFrames) {
    Button* b = button("Play", {100, 100, 200, 100});
    b->onDown = {bind("Down")};
    world.set_time_scale(0);  // frozen behind a screen: buttons still work
    ASSERT_TRUE(ui->press(b->object()));
    EXPECT_TRUE(calls().empty());  // nothing until the next frame
    // The first frame brings the down and the second the up, which completes the click.
    frame();
    EXPECT_EQ(calls(), std::vector<std::string>{"Down"});
    EXPECT_TRUE(b->is_held());
    frame();
    EXPECT_EQ(calls(), std::vector<std::string>{"Hit selected=Play"});
    EXPECT_FALSE(b->is_held());
    frame();
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, PressRefusesWithAReason) {
    Object* hidden_parent = panel("Hidden", {0, 0, 10, 10});
    // Stays active itself; the parent switched off below is what makes it unreachable.
    Button* inactive = button("Inactive", {100, 100, 100, 100}, hidden_parent);
    hidden_parent->set_active(false);
    Button* locked = button("Locked", {300, 100, 100, 100});
    locked->interactable = false;
    Button* disabled = button("Disabled", {500, 100, 100, 100});
    disabled->set_enabled(false);
    Button* covered = button("Covered", {700, 100, 100, 100});
    panel("Sheet", {650, 50, 300, 300});
    Button* away = button("Away", {1400, 100, 100, 100});
    Object* plain = panel("Plain", {100, 400, 100, 100});

    struct Case {
        Object* target;
        const char* reason;
    };
    const Case cases[] = {
        {&inactive->object(), "/Canvas/Hidden/Inactive is not active"},
        {&locked->object(), "/Canvas/Locked is not interactable"},
        {&disabled->object(), "/Canvas/Disabled: its Button is disabled"},
        {&covered->object(), "/Canvas/Covered is covered by /Canvas/Sheet"},
        {&away->object(), "/Canvas/Away lies outside the screen"},
        {plain, "/Canvas/Plain has no control to press"},
    };
    for (const Case& c : cases) {
        UiResult r = ui->press(*c.target);
        EXPECT_FALSE(r) << c.reason;
        EXPECT_EQ(r.reason, c.reason);
    }
    // Two frames are the length of a whole press, so a refused one that had still sent input would
    // show up here.
    frame();
    frame();
    EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, ScriptedDownAndUpHoldAButtonBetweenThem) {
    Button* b = button("Brake", {100, 100, 100, 100});
    b->onClick.clear();
    b->onDown = {bind("Down")};
    b->onUp = {bind("Up")};
    EXPECT_FALSE(ui->pointer_up(b->object()));  // not held
    ASSERT_TRUE(ui->pointer_down(b->object()));
    // The first frame delivers the down; the other two only hold, and must not repeat it.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(b->is_held());
    ASSERT_TRUE(ui->pointer_up(b->object()));
    frame();
    EXPECT_FALSE(b->is_held());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Down", "Up"}));
}

}  // namespace
}  // namespace zd::test
