// The on-screen joystick drives the same axes as the keyboard.
#include "ui_fixture.h"

#include "engine/ui/joystick.h"

namespace zd::test {

TEST_F(UiTest, JoystickHeldTowardsAnEdgeDrivesTheAxesAndLettingGoReleasesThem) {
    Object* pad = panel("Pad", {100, 400, 200, 200});
    Object* knob = panel("Knob", {75, 75, 50, 50}, pad);
    auto* stick = pad->add_component<Joystick>();
    stick->knob = knob;
    const vec2 centre{200, 500};

    struct Case {
        vec2 at;
        float h, v;
    } cases[] = {
        {{300, 500}, 1, 0},     // right edge
        {{200, 400}, 0, 1},     // top edge: up on screen is forward
        {{100, 500}, -1, 0},    // left
        {{200, 650}, 0, -1},    // past the bottom: clamped to the pad
        {{205, 502}, 0, 0},     // inside the dead zone
    };
    for (auto& c : cases) {
        down(centre);
        input->pointer_move(0, c.at);
        frame();
        frame();  // the axes set during a frame apply at the next one
        EXPECT_NEAR(input->axis("Horizontal"), c.h, 1e-4) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(input->axis("Vertical"), c.v, 1e-4) << c.at.x << "," << c.at.y;
        up(c.at);
        frame();
        EXPECT_EQ(input->axis("Horizontal"), 0);
        EXPECT_EQ(input->axis("Vertical"), 0);
        EXPECT_EQ(knob->local_position().x, 0) << "the knob returns to rest";
    }
}

TEST_F(UiTest, HidingTheJoystickMidDragReleasesTheAxes) {
    Object* pad = panel("Pad", {100, 400, 200, 200});
    pad->add_component<Joystick>();
    down({299, 500});
    frame();
    EXPECT_NEAR(input->axis("Horizontal"), 0.99, 1e-4);
    pad->set_active(false);  // the controls overlay hidden mid-drag
    frame();
    frame();
    EXPECT_EQ(input->axis("Horizontal"), 0);
    up({299, 500});
}

}  // namespace zd::test
