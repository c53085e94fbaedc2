// The television, the self-removing effect and the creature demo.
#include <string>
#include <vector>

#include "game/world/DestroyBlink.h"
#include "game/world/OozeController.h"
#include "game/world/OozeGUI.h"
#include "game/world/TvSystem.h"
#include "ambient_fixture.h"

namespace zd::test {
namespace {

using EffectsTest = AmbientTest;

// Snapshots the set of active pictures around each single frame, so a switch is timed to within
// one frame without relying on the component's own counters.
TEST_F(EffectsTest, TelevisionShowsItsFourPicturesInTurnAboutEveryTwoSeconds) {
    Object* tv = world.create_object("TV");
    auto* sys = tv->add_component<game::TvSystem>();
    std::vector<Object*> pics;
    for (int i = 0; i < 5; ++i) {
        pics.push_back(world.create_object("Picture" + std::to_string(i), tv));
        sys->Tvs.emplace_back(pics.back());
    }
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 5; ++i)
            if (pics[static_cast<std::size_t>(i)]->active_self()) on.push_back(i);
        return on;
    };
    seconds(1.9f);
    EXPECT_EQ(shown().size(), 5u);  // scene states until the first switch
    std::vector<int> order;
    std::vector<double> at;
    // The loop ends after six recorded switches, enough to show the wrap from picture 3 back to 0.
    // The 600-frame limit stops a television that never switches from hanging the test.
    for (int f = 0; f < 600 && order.size() < 6; ++f) {
        std::vector<int> before = shown();
        frames(1);
        if (shown() != before) {
            // An assertion, not an expectation, because the next line indexes the first element
            // and needs the list to be non-empty.
            ASSERT_EQ(shown().size(), 1u);
            order.push_back(shown()[0]);
            at.push_back(world.time().game);
        }
    }
    // The fifth picture is only ever switched off.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 2.0, 0.05);
}

TEST_F(EffectsTest, TelevisionWithTooFewPicturesSkipsTheMissingOnes) {
    Object* tv = world.create_object("TV");
    auto* sys = tv->add_component<game::TvSystem>();
    Object* only = world.create_object("Picture0", tv);
    sys->Tvs.emplace_back(only);
    // Each step is slightly longer than the two-second interval, so it contains one switch. After
    // 8.2 s, four switches have asked for pictures 0, 1, 2 and 3.
    for (int i = 0; i < 4; ++i) seconds(2.05f);
    EXPECT_FALSE(only->active_self());  // showing "picture 3", which is missing
    // The fifth switch, at about 10 s, wraps round to picture 0, which exists, and leaves 1 as the
    // next index.
    seconds(2.05f);
    EXPECT_TRUE(only->active_self());
    EXPECT_EQ(sys->next_picture(), 1);
}

TEST_F(EffectsTest, BlinkLivesHalfASecondFromItsActivation) {
    Object* spark = world.create_object("Sparkle");
    spark->add_component<game::DestroyBlink>();
    // Deactivated before any frame runs, so the countdown can only begin with the activation
    // below. The three-second wait is far longer than the half-second life and would expose a
    // count that ran while inactive.
    spark->set_active(false);
    seconds(3);  // waiting inactive does not count
    ASSERT_FALSE(spark->destroyed());
    spark->set_active(true);
    const double on_at = world.time().game;
    // The loop polls this reference because the raw pointer must not be used once the object is
    // gone. If the object never went, the two-second limit would end the loop and the time check
    // would fail.
    ObjectRef ref(spark);
    while (!ref.empty() && world.time().game < on_at + 2) frames(1);
    EXPECT_NEAR(world.time().game - on_at, 0.5, 0.03);
}

class OozeTest : public AmbientTest {
  public:
    Animator* creature(const std::string& name, vec3 pos) {
        Object* o = world.create_object(name);
        o->set_tag("Ooze");
        o->set_position(pos);
        auto* a = o->add_component<Animator>();
        a->controller = creature_controller();
        return a;
    }
    game::OozeGUI* panel() {
        Object* o = world.create_object("Focus_Camera");
        o->add_component<Camera>()->depth = 5;
        auto* g = o->add_component<game::OozeGUI>();
        g->buttonPotisionLeft = 10;
        g->buttonPotisionTop = 10;
        g->buttonWidth = 120;
        g->buttonHeight = 40;
        g->cameraHeight = 2;
        g->cameraDistance = 4;
        g->action = {"Attack1", "Attack2", "Attack3", "TakeDamage", "Dead"};
        return g;
    }
    // Centre of button row n in the layout set by panel(): x is 10 + 120 / 2 = 70, and row 3 gives
    // y = 10 + 120 + 20 = 150. The five actions fill rows 0 to 4, so row 5 is the button that
    // changes focus.
    vec2 row(int n) const { return {70, 10 + 40 * n + 20}; }
};

TEST_F(OozeTest, ChangeFocusCyclesTheCreaturesAndTheCameraFollows) {
    creature("A", {0, 0, 0});
    creature("B", {5, 0, 0});
    creature("C", {10, 0, 3});
    auto* g = panel();
    frames(2);
    ASSERT_EQ(g->creatures(), 3u);
    std::vector<int> seen{g->focus_index()};
    for (int i = 0; i < 3; ++i) {
        click(row(5));
        seen.push_back(g->focus_index());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    // The focus had wrapped to index 0, so this fourth click moves it to 1, creature B at (5, 0,
    // 0).
    click(row(5));
    frames(1);
    Object* b = g->focus();
    ASSERT_EQ(b->name(), "B");
    Object& cam = g->object();
    // B's position raised by cameraHeight 2 and moved back by cameraDistance 4 along z gives (5,
    // 2, -4).
    EXPECT_LT(glm::distance(cam.position(), vec3(5, 2, -4)), 1e-4f);
    EXPECT_GT(glm::dot(cam.forward(), glm::normalize(b->position() - cam.position())), 0.9999f);
}

TEST_F(OozeTest, ActionButtonRaisesItsBoolOnEveryCreature) {
    Animator* a = creature("A", {0, 0, 0});
    Animator* b = creature("B", {5, 0, 0});
    panel();
    frames(1);
    // Row 3 matches index 3 of the action list, TakeDamage.
    click(row(3));
    EXPECT_TRUE(a->get_bool("TakeDamage"));
    EXPECT_TRUE(b->get_bool("TakeDamage"));
    EXPECT_FALSE(a->get_bool("Attack1"));
}

TEST_F(OozeTest, KeysRaiseTheirBoolsAndAxesFeedTheFloats) {
    Animator* a = creature("A", {0, 0, 0});
    a->object().add_component<game::OozeController>();
    frames(1);
    // Both keys go down before the same frame, so one key must not hide the other.
    input->key_down("4");
    input->key_down("5");
    input->set_axis("Vertical", 0.5f);
    frames(1);
    EXPECT_TRUE(a->get_bool("TakeDamage"));
    EXPECT_TRUE(a->get_bool("Dead"));
    EXPECT_FALSE(a->get_bool("Attack1"));
    EXPECT_FLOAT_EQ(a->get_float("v"), 0.5f);
    EXPECT_FLOAT_EQ(a->get_float("h"), 0.0f);
}

}  // namespace
}  // namespace zd::test
