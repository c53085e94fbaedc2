// The guide trail's two waves: which pieces are hidden and shown when.
#include "game/tasks/Trail.h"

#include "engine/render/sprite_renderer.h"
#include "tasks_fixture.h"

namespace zd::test {
namespace {

using game::Trail;

// Drives a Trail through simulated time and reads its pieces back as a string of visible and
// hidden marks. The row is built inactive, so pieces and settings can be put in place before
// activation collects the pieces and starts the hiding wave. That wave moves one piece per Speed
// seconds; on reaching index NextRound it starts a showing wave from piece 0, which in turn starts
// the next hiding wave at the same index.
class TrailTest : public TasksTest {
  protected:
    // A row of n pieces under the trail's object, all visible white.
    Trail* make_trail(int n) {
        Object* row = world.create_object("Trail");
        row->set_active(false);
        for (int i = 0; i < n; ++i)
            pieces.push_back(world.create_object("Piece" + std::to_string(i), row)
                                 ->add_component<SpriteRenderer>());
        return row->add_component<Trail>();
    }
    // "#" visible, "." hidden.
    std::string row() const {
        // The match is exact, so a half-faded piece or a custom colour reads as "?" and fails the
        // comparison.
        std::string out;
        for (auto* p : pieces)
            out += p->color == Colour{1, 1, 1, 1}   ? '#'
                   : p->color == Colour{0, 0, 0, 0} ? '.'
                                                    : '?';
        return out;
    }
    // Runs whole frames up to an absolute game time. The small tolerance keeps accumulated
    // rounding from adding one frame too many.
    void at(double t) {
        while (world.time().game + 1e-6 < t) world.frame(kFrame);
    }
    std::vector<SpriteRenderer*> pieces;
};

TEST_F(TrailTest, TwelvePiecesWithTheDefaults) {
    Trail* trail = make_trail(12);
    trail->object().set_active(true);
    world.frame(kFrame);
    const double t0 = world.time().game - kFrame;  // the waves start before the first update
    ASSERT_EQ(trail->Pair.size(), 12u);
    EXPECT_EQ(row(), ".###########") << "piece 0 hides at once";
    at(t0 + 3.99);
    // Piece i hides at i x 0.5 s, so piece 7 went at 3.5 s and piece 8 is due at 4 s.
    EXPECT_EQ(row(), "........####");
    at(t0 + 4.01);
    EXPECT_EQ(row(), "#........###") << "at 4 s piece 8 hides and piece 0 shows";
    at(t0 + 6.01);
    // Hiding finished with piece 11 at 5.5 s, while showing began at 4 s and has reached piece 4
    // at 6 s.
    EXPECT_EQ(row(), "#####.......");
    at(t0 + 8.01);
    EXPECT_EQ(row(), ".########...") << "the showing wave starts the next hiding one";
    at(t0 + 12.01);
    EXPECT_EQ(row(), "#........###");
    at(t0 + 40.01);
    EXPECT_EQ(row(), ".########...") << "it keeps going, every 8 s the same";
}

TEST_F(TrailTest, ShortRowHidesOnceAndStays) {
    Trail* trail = make_trail(8);
    trail->object().set_active(true);
    at(10);
    // Indices end at 7, so index 8 is not reached and no showing wave starts: the last piece hides
    // at 3.5 s and the sequence ends.
    EXPECT_EQ(row(), "........");
    EXPECT_EQ(trail->running_sequences(), 0);
}

TEST_F(TrailTest, TakesOnlyActivePiecesInHierarchyOrder) {
    Trail* trail = make_trail(0);
    Object* root = &trail->object();
    auto* own = root->add_component<SpriteRenderer>();
    Object* a = world.create_object("A", root);
    auto* a_sprite = a->add_component<SpriteRenderer>();
    Object* a1 = world.create_object("A1", a);
    auto* a1_sprite = a1->add_component<SpriteRenderer>();
    Object* off = world.create_object("Off", root);
    off->add_component<SpriteRenderer>();
    off->set_active(false);
    Object* b = world.create_object("B", root);
    auto* b_sprite = b->add_component<SpriteRenderer>();
    root->set_active(true);
    world.frame(kFrame);
    std::vector<SpriteRenderer*> got;
    for (auto& p : trail->Pair) got.push_back(p.try_get());
    // The order is depth first with the trail's own sprite in front: A1 comes before B because it
    // sits under A. The inactive Off is left out.
    EXPECT_EQ(got, (std::vector<SpriteRenderer*>{own, a_sprite, a1_sprite, b_sprite}));
}

TEST_F(TrailTest, CustomColoursSpeedAndRound) {
    Trail* trail = make_trail(4);
    trail->MainColor = {1, 0, 0, 1};
    trail->Alpha = {0, 0, 1, 0.5f};
    trail->Speed = 1;
    trail->NextRound = 2;
    trail->object().set_active(true);
    world.frame(kFrame);
    // With a step of 1 s, piece 2 hides at 2 s and brings piece 0 back in MainColor. Piece 3 is
    // due at 3 s, so it still has the white it was created with.
    at(2.5);
    EXPECT_EQ(pieces[0]->color, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(pieces[2]->color, (Colour{0, 0, 1, 0.5f}));
    EXPECT_EQ(pieces[3]->color, (Colour{1, 1, 1, 1}));
}

TEST_F(TrailTest, StopsWithItsObject) {
    Trail* trail = make_trail(12);
    trail->object().set_active(true);
    at(1.01);
    // By now pieces 0, 1 and 2 have hidden, at 0, 0.5 and 1 s. Switching the object off ends the
    // wave and leaves them as they are, with no colour restored.
    const std::string frozen = row();
    trail->object().set_active(false);
    at(10);
    EXPECT_EQ(row(), frozen);
    EXPECT_EQ(trail->running_sequences(), 0);
}

}  // namespace
}  // namespace zd::test
