// The zoo's props stop a child who walks into them: stood just north of a
// kiosk and a bin on the real paths and pushed south (the way the zoo's
// camera looks) for two seconds, the child meets each one and slides round
// it, never through it.
#include <gtest/gtest.h>

#include "common/gameplay_session.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace zd::test {
namespace {

class ZooProps : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = open_gameplay("zoo_props", 3).release();
        ASSERT_TRUE(session_);
        // Past the arrival, until the child walks.
        for (int i = 0; i < 60 * 90 && !session_->world().find_with_tag("Player"); ++i)
            play_frame(*session_);
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    static app::Session* session_;
};
app::Session* ZooProps::session_ = nullptr;

TEST_F(ZooProps, AChildWalkingIntoOneMeetsItAndNeverGetsInsideIt) {
    ASSERT_TRUE(session_);
    World& world = session_->world();
    Input* input = world.service<Input>();
    ASSERT_TRUE(input);
    struct Case {
        const char* prop;
        vec2 centre, half;  // the solid footprint, from the prop's position (x, z)
    };
    for (const Case& c : {
             Case{"/Zoo/Props/Kiosk_W", {0, 0.2f}, {1.3f, 1.1f}},
             Case{"/Zoo/Props/Bin_A2", {0, 0}, {0.28f, 0.28f}},
         }) {
        SCOPED_TRACE(c.prop);
        Object* prop = world.find(c.prop);
        Object* child = world.find_with_tag("Player");
        ASSERT_TRUE(prop && child);
        const vec2 box(prop->position().x + c.centre.x, prop->position().z + c.centre.y);
        // Stood 2 m short of its north side, a little off its middle, then
        // pushed south: it meets the prop and slides round it, not through.
        child->set_position({box.x + 0.05f, 0.05f, box.y + c.half.y + 2.0f});
        child->set_euler({0, 180, 0});
        input->set_axis("Vertical", 1);
        float nearest = 1e9f;
        for (int i = 0; i < 120; ++i) {
            play_frame(*session_);
            const vec2 at(child->position().x, child->position().z);
            const vec2 out = glm::max(glm::abs(at - box) - c.half, vec2(0));
            nearest = std::min(nearest, glm::length(out));
        }
        input->set_axis("Vertical", 0);
        play_frame(*session_);
        EXPECT_LT(nearest, 0.75f) << "the child walked up to it";
        EXPECT_GT(nearest, 0.15f) << "and never got inside it (a child is 0.28 m round)";
    }
}

}  // namespace
}  // namespace zd::test
