// Finding objects by tag and by path, and moving them in the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "engine/core/probe.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;

// Googletest builds a new fixture object for each test, so no object or tag carries over in the
// world. The journal is reached through a free function and outlives the fixture, which is why
// SetUp empties it after registering the probe class.
class Hierarchy : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        // Taking the lines also removes them, so a test that compares the whole journal doesn't
        // meet lines left by an earlier one.
        journal().take();
    }
    World world;
};

// The six objects differ in one respect at a time: letter case, a trailing space, or an inactive
// parent. A lookup that trimmed, folded case or matched prefixes would return a wrong object in
// one of the expectations.
TEST_F(Hierarchy, FindByTagIsExactAndSeesOnlyActiveObjects) {
    Object* zoo = world.create_object("Zoo");
    Object* hidden = world.create_object("Hidden", zoo);
    Object* under_hidden = world.create_object("Girl", hidden);
    Object* boy = world.create_object("Boy", zoo);
    Object* lower = world.create_object("Lower");
    Object* spaced = world.create_object("Spaced");
    under_hidden->set_tag("Player");
    boy->set_tag("Player");
    lower->set_tag("player");
    spaced->set_tag("Player ");
    // This clears the flag of the parent alone. The girl's own flag stays on, so a lookup that
    // checked just the object itself would still find her.
    hidden->set_active(false);

    EXPECT_EQ(world.find_with_tag("Player"), boy) << "the girl's parent is inactive";
    EXPECT_EQ(world.find_all_with_tag("Player"), std::vector<Object*>{boy});
    EXPECT_EQ(world.find_with_tag("player"), lower);
    EXPECT_EQ(world.find_with_tag("PLAYER"), nullptr);
    EXPECT_EQ(world.find_with_tag("Playe"), nullptr);
    EXPECT_TRUE(boy->compare_tag("Player"));
    EXPECT_FALSE(lower->compare_tag("Player"));

    hidden->set_active(true);
    // Switching the parent back on is enough to bring the girl back, and she is listed before the
    // boy because her branch comes first under Zoo.
    EXPECT_EQ(world.find_all_with_tag("Player"), (std::vector<Object*>{under_hidden, boy}));
    // This time the two tagged objects are switched off themselves. Lower and Spaced are still
    // active, but their tags differ, so the answer is null.
    boy->set_active(false);
    under_hidden->set_active(false);
    EXPECT_EQ(world.find_with_tag("Player"), nullptr);
    EXPECT_EQ(world.create_object("Fresh")->tag(), "Untagged");
}

// Absolute paths go through the world and must start with a slash; relative ones start from an
// object and may climb. Both give null when a step has no match.
TEST_F(Hierarchy, PathsFromTheRootAndRelativeLookups) {
    Object* canvas = world.create_object("Canvas");
    Object* main = world.create_object("Main", canvas);
    Object* play = world.create_object("Play", main);
    Object* other_canvas = world.create_object("Canvas");  // same root name, second in line
    Object* pause = world.create_object("Pause", other_canvas);
    main->set_active(false);  // paths find inactive objects too

    // "/Canvas" gives the first root of that name, yet "/Canvas/Pause" exists just under the
    // second. The search must therefore go on to the next root of the same name when the rest of
    // the path fails under the first. An empty path and one without the leading slash give null.
    struct Case {
        const char* path;
        Object* want;
    } cases[] = {
        {"/Canvas", canvas},      {"/Canvas/Main/Play", play},
        {"/Canvas/Pause", pause}, {"/Canvas/Main/Nope", nullptr},
        {"Canvas/Main", nullptr}, {"", nullptr},
        {"/canvas", nullptr},     {"/Nope", nullptr},
    };
    for (auto& c : cases) EXPECT_EQ(world.find(c.path), c.want) << c.path;

    EXPECT_EQ(play->path(), "/Canvas/Main/Play");
    EXPECT_EQ(play->find_relative(".."), main);
    // Each ".." climbs one parent: Play to Main, then Main to Canvas. A "." in a path, as below,
    // stays where it is.
    EXPECT_EQ(play->find_relative("../.."), canvas);
    EXPECT_EQ(main->find_relative("Play"), play);
    EXPECT_EQ(main->find_relative("./Play"), play);
    EXPECT_EQ(main->find_relative("Play/Deeper"), nullptr);
    EXPECT_EQ(canvas->child(0), main);
    // An index past the last child gives null. Canvas has one child here, as Pause belongs to the
    // other root of the same name.
    EXPECT_EQ(canvas->child(1), nullptr);
    EXPECT_EQ(play->sibling_index(), 0u);
    EXPECT_TRUE(play->is_descendant_of(canvas));
    EXPECT_FALSE(canvas->is_descendant_of(play));
}

// With the pose kept, set_parent has to work out new local values from the old world values and
// the new parent. For scale, Item has a world scale of 2 under A; under B and as a root its local
// scale must become 2, and back under A it must return to 1.
TEST_F(Hierarchy, ReparentingKeepsTheWorldPose) {
    Object* a = world.create_object("A");
    a->set_position({10, 0, 5});
    a->set_euler({0, 90, 0});
    a->set_local_scale(vec3(2));
    Object* b = world.create_object("B");
    b->set_position({-3, 1, 0});
    b->set_euler({30, 0, 0});
    Object* item = world.create_object("Item", a);
    item->set_local_position({1, 2, 3});
    item->set_local_euler({0, 45, 0});

    // The moves go from A to B, from B to no parent, then back to A. The cast is needed because a
    // braced list in a range-for must have elements of one type, and a bare nullptr isn't an
    // Object*.
    for (Object* to : {b, static_cast<Object*>(nullptr), a}) {
        // The world values are copied before the move, since afterwards they can no longer be read
        // from the old place. The comparisons allow a small tolerance because the new locals go
        // through float arithmetic.
        vec3 pos = item->position();
        quat rot = item->rotation();
        vec3 scale = item->lossy_scale();
        item->set_parent(to);
        EXPECT_EQ(item->parent(), to);
        EXPECT_NEAR(glm::distance(item->position(), pos), 0, 1e-4);
        EXPECT_NEAR(angle_degrees(item->rotation(), rot), 0, 1e-2);
        EXPECT_NEAR(glm::distance(item->lossy_scale(), scale), 0, 1e-4);
    }
    // Without keeping the pose, the local values stay.
    vec3 local = item->local_position();
    // With false the locals are left alone, so they can be compared exactly, while the world pose
    // is free to jump to wherever B puts it.
    item->set_parent(b, false);
    EXPECT_EQ(item->local_position(), local);

    // A parent cannot move under its own child.
    Object* kid = world.create_object("Kid", item);
    // The call is refused and the old parent stays. If it went through, Item and Kid would be each
    // other's parent, and a walk up through parent() would never end.
    item->set_parent(kid);
    EXPECT_EQ(item->parent(), b);
}

TEST_F(Hierarchy, ReparentingUnderAnInactiveParentDeactivates) {
    Object* shelf = world.create_object("Shelf");
    shelf->set_active(false);
    Object* box = world.create_object("Box");
    add_probe(box, "Box");
    // Adding the probe to an active object has already written lines; they are dropped so that the
    // next list holds just what the move causes.
    journal().take();
    box->set_parent(shelf);
    EXPECT_FALSE(box->active_in_hierarchy());
    EXPECT_EQ(journal().take(), (Lines{"Box:disabled"}));
    // No frame runs and set_active isn't called on the box: the move itself tells the component.
    // Box becomes active again as a root because its own flag was never cleared, and it hears
    // enabled without a second created.
    box->set_parent(nullptr);
    EXPECT_TRUE(box->active_in_hierarchy());
    EXPECT_EQ(journal().take(), (Lines{"Box:enabled"}));
}

TEST_F(Hierarchy, TransformHelpers) {
    Object* o = world.create_object("O");
    o->set_position({1, 0, 0});
    // look_at takes a point in the world, not a direction. From (1, 0, 0) the point (1, 0, 10)
    // lies straight ahead, and (11, 0, 0) below lies along +X.
    o->look_at({1, 0, 10});
    EXPECT_NEAR(glm::distance(o->forward(), kForward), 0, 1e-5);
    o->look_at({11, 0, 0});
    EXPECT_NEAR(glm::distance(o->forward(), vec3(1, 0, 0)), 0, 1e-5);
    o->translate({0, 0, 2});  // local space: along forward
    EXPECT_NEAR(glm::distance(o->position(), vec3(3, 0, 0)), 0, 1e-5);
    Object* c = world.create_object("C", o);
    // O now stands at (3, 0, 0) facing +X, so one unit along its local forward puts C at (4, 0,
    // 0). The inverse of O must then take that point back to (0, 0, 1).
    c->set_local_position({0, 0, 1});
    EXPECT_NEAR(glm::distance(c->position(), vec3(4, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(o->inverse_transform_point(c->position()), vec3(0, 0, 1)), 0, 1e-5);
}

// World values are kept on each object: every change to an object, or above
// it, that has been read already must show at its next read, on the object
// itself (its matrix and inverse too) and on everything below it.
// Whether anyone listens for the moves of an object or of one below it, as
// the hierarchy changes around a watched object.
TEST_F(Hierarchy, AWatchBelowIsKnownAllTheWayUp) {
    Object* top = world.create_object("Top");
    Object* mid = world.create_object("Mid", top);
    Object* leaf = world.create_object("Leaf", mid);
    Object* other = world.create_object("Other");
    // Gives one digit per object, in the order top, mid, leaf, other. The pointers are captured by
    // reference, so once the last step assigns a new object to leaf, the third digit speaks of
    // that one.
    auto watched = [&] {
        std::string s;
        for (Object* o : {top, mid, leaf, other}) s += o->watched_below() ? '1' : '0';
        return s;
    };
    // The steps build on each other, so their order matters. Watches are counted: the leaf is
    // watched twice, and after one end the digits are still "1010"; the second end brings "0000".
    // A move takes the count along, as when the middle goes under Other and "1110" turns into
    // "0111".
    const std::vector<std::tuple<const char*, std::function<void()>, const char*>> steps = {
        {"nobody watches", [] {}, "0000"},
        {"the leaf is watched", [&] { leaf->watch_moves(true); }, "1110"},
        {"twice", [&] { leaf->watch_moves(true); }, "1110"},
        {"the middle goes under another", [&] { mid->set_parent(other); }, "0111"},
        {"the leaf comes back to the top", [&] { leaf->set_parent(top, false); }, "1010"},
        {"the other watch ends", [&] { leaf->watch_moves(false); }, "1010"},
        {"the last one ends", [&] { leaf->watch_moves(false); }, "0000"},
        {"the middle is watched and becomes a root", [&] { mid->watch_moves(true), mid->set_parent(nullptr); }, "0100"},
        {"a watched leaf is made under a watched root",
         [&] {
             leaf = world.create_object("Leaf", other);
             leaf->watch_moves(true);
             other->watch_moves(true);
             // Other loses the leaf's watch but keeps its own, so its digit stays 1, while the
             // middle now has both its own and the leaf's.
             leaf->set_parent(mid);
         },
         "0111"},
    };
    for (auto& [what, step, want] : steps) {
        SCOPED_TRACE(what);
        step();
        EXPECT_EQ(watched(), want);
    }
}

TEST_F(Hierarchy, WorldValuesFollowEveryChangeAbove) {
    Object* top = world.create_object("Top");
    Object* mid = world.create_object("Mid", top);
    Object* leaf = world.create_object("Leaf", mid);
    Object* other = world.create_object("Other");
    other->set_position({0, 5, 0});
    leaf->set_local_position({0, 0, 1});
    // The pose worked out by hand from the locals, without any cache.
    auto fresh_matrix = [](const Object* o) {
        // Each parent's matrix goes on the left, so the result is top * mid * leaf and a point is
        // carried from the leaf's space outwards.
        mat4 m(1);
        for (; o; o = o->parent()) m = o->local_matrix() * m;
        return m;
    };
    // glm stores matrices by column, and the fourth column holds the translation, which is the
    // world position.
    auto fresh = [&](const Object* o) { return vec3(fresh_matrix(o)[3]); };
    // The changes add up from one entry to the next. Top gets scale 2, so the middle takes a local
    // scale of 2 when it keeps its pose under Other; back under Top with those locals, it reaches
    // 2 * 2 = 4.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"move the top", [&] { top->set_position({3, 0, 0}); }},
        {"turn the middle", [&] { mid->set_local_euler({0, 90, 0}); }},
        {"scale the top", [&] { top->set_local_scale({2, 2, 2}); }},
        {"move the leaf in world space", [&] { leaf->translate({1, 0, 0}, true); }},
        {"move the middle in world space", [&] { mid->set_position(mid->position() + vec3(0, 1, -2)); }},
        {"turn the middle in world space", [&] { mid->set_rotation(euler_degrees({20, 0, 0}) * mid->rotation()); }},
        {"reparent the middle, keeping its pose", [&] { mid->set_parent(other); }},
        {"reparent the middle, keeping its locals", [&] { mid->set_parent(top, false); }},
        {"rotate the top", [&] { top->rotate({0, 0, 30}); }},
    };
    // A kept value can be out of date only if it was worked out before the change, so each round
    // reads first, changes, and then compares with the pose computed from the locals.
    for (auto& [what, change] : changes) {
        // Everything read before the change: the leaf's world values and its
        // inverse, its parent's inverse by a move of the leaf, and the middle's.
        (void)leaf->inverse_transform_point({0, 0, 0});
        leaf->set_position(leaf->position());
        (void)mid->inverse_transform_point({0, 0, 0});
        change();
        for (const Object* o : {mid, leaf}) {
            const mat4 m = fresh_matrix(o);
            const std::string who = std::string(what) + ": " + o->name();
            EXPECT_NEAR(glm::distance(o->position(), fresh(o)), 0, 1e-4) << who;
            EXPECT_NEAR(glm::distance(o->forward(), glm::normalize(vec3(m * vec4(kForward, 0)))), 0, 1e-4) << who;
            EXPECT_NEAR(glm::distance(o->transform_point({0, 0, 1}), vec3(m * vec4(0, 0, 1, 1))), 0, 1e-4) << who;
            EXPECT_NEAR(glm::length(o->inverse_transform_point(fresh(o))), 0, 1e-4) << who;
        }
        // Writing must use up-to-date values too: placing the leaf at a world point needs the
        // current inverse of its parent. With an old one, the point worked out from the locals
        // would miss the target.
        const vec3 there = fresh(leaf) + vec3(0.5f, -1, 2);
        leaf->set_position(there);
        EXPECT_NEAR(glm::distance(fresh(leaf), there), 0, 1e-4) << what;
        EXPECT_NEAR(glm::distance(leaf->position(), there), 0, 1e-4) << what;
    }
    // The middle kept its world scale of 2 under Other, then its locals under Top.
    EXPECT_NEAR(glm::distance(leaf->lossy_scale(), vec3(4)), 0, 1e-5);
}

}  // namespace
}  // namespace zd::test
