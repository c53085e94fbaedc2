// The overlap query over a world-aligned box.
#include <functional>
#include <tuple>

#include "physics_fixture.h"

namespace zd::test {
namespace {

std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->object().name());
    return out;
}

TEST_F(PhysicsTest, OverlapFindsLiveCollidersOfEveryKind) {
    box("Door", {1, 0, 0}, {1, 2, 0.2f});
    box("Trigger", {-1, 0, 0}, {1, 1, 1}, true);
    Object* ball = world.create_object("Ball");
    ball->set_position({0, 0, 1});
    ball->add_component<SphereCollider>()->radius = 0.5f;
    body(ball, 1, false, false);
    box("Far", {10, 0, 0}, {1, 1, 1});
    box("Off", {0, 0, 0}, {1, 1, 1})->set_active(false);
    box("Disabled", {0, 0, 0}, {1, 1, 1})->get_component<BoxCollider>()->set_enabled(false);
    frames(1);
    EXPECT_EQ(names(physics->overlap_box({0, 0, 0}, {1, 1, 1})),
              (std::vector<std::string>{"Door", "Trigger", "Ball"}));

    QueryFilter solids;
    solids.triggers = false;
    EXPECT_EQ(names(physics->overlap_box({0, 0, 0}, {1, 1, 1}, solids)),
              (std::vector<std::string>{"Door", "Ball"}));
    EXPECT_TRUE(physics->overlap_box({0, 0, 0}, {0.1f, 0.1f, 0.1f}).empty());
}

// Asked one collider at a time, the box answers what overlap_box does, over
// a sweep of places that meets shapes, their corners' empty boxes and
// nothing; and a move just made is seen at once.
TEST_F(PhysicsTest, OverlapAskedOneColliderAtATimeAnswersTheSame) {
    box("Door", {1, 0, 0}, {1, 2, 0.2f});
    box("Trigger", {-1, 0, 0}, {1, 1, 1}, true);
    Object* turned = box("Turned", {0, 0, 2}, {2, 1, 0.3f});
    turned->set_euler({0, 45, 0});  // its box is far bigger than its shape
    Object* ball = world.create_object("Ball");
    ball->set_position({-1.5f, 0, 1.5f});
    ball->add_component<SphereCollider>()->radius = 0.6f;
    body(ball, 1, false, false);
    Object* pill = world.create_object("Pill");
    pill->set_position({1.5f, 0, -1.5f});
    pill->add_component<CapsuleCollider>();
    frames(1);
    QueryFilter solids;
    solids.triggers = false;
    auto one_at_a_time = [&](vec3 at, vec3 half, QueryFilter f, int& untouched) {
        std::vector<Collider*> out;
        for (Collider* c : physics->box_candidates(at, half, f)) {
            if (physics->box_touches(at, half, *c))
                out.push_back(c);
            else
                ++untouched;
        }
        return out;
    };
    auto sweep = [&](const std::string& what) {
        int untouched = 0, touched = 0;
        for (float x = -3; x <= 3; x += 0.25f)
            for (float z = -3; z <= 3; z += 0.25f)
                for (const QueryFilter& f : {QueryFilter{}, solids}) {
                    const vec3 at{x, 0.5f, z}, half{0.2f, 0.2f, 0.2f};
                    const std::vector<Collider*> want = physics->overlap_box(at, half, f);
                    ASSERT_EQ(names(one_at_a_time(at, half, f, untouched)), names(want))
                        << what << " at " << x << ", " << z;
                    touched += static_cast<int>(want.size());
                }
        EXPECT_GT(touched, 0) << what;
        EXPECT_GT(untouched, 0) << what;  // boxes met without a touch were asked too
    };
    sweep("as built");
    ball->set_position({1, 0, 1});
    turned->set_euler({0, 0, 0});
    sweep("just moved");
}

// Scaled, rotated and moved objects are found where they are now, and the
// box of the query is world-aligned whatever the shapes do.
TEST_F(PhysicsTest, OverlapSeesCurrentPosesAndScale) {
    Object* plank = box("Plank", {0, 0, 0}, {1, 1, 1});
    plank->set_local_scale({6, 0.2f, 0.2f});
    frames(1);
    EXPECT_EQ(names(physics->overlap_box({2.8f, 0, 0}, {0.1f, 0.1f, 0.1f})),
              std::vector<std::string>{"Plank"});
    plank->set_euler({0, 90, 0});  // now along Z
    EXPECT_TRUE(physics->overlap_box({2.8f, 0, 0}, {0.1f, 0.1f, 0.1f}).empty());
    EXPECT_EQ(names(physics->overlap_box({0, 0, 2.8f}, {0.1f, 0.1f, 0.1f})),
              std::vector<std::string>{"Plank"});
}

// The result comes in creation order, whatever the places of the colliders
// and the order in which they were switched on; the same scene built twice
// gives the same list.
TEST_F(PhysicsTest, OverlapOrderIsStableAcrossRuns) {
    auto run = [](bool reverse_enable) {
        World w;
        auto& pw = w.add_service<PhysicsWorld>();
        std::vector<Object*> objs;
        for (int i = 0; i < 12; ++i) {
            Object* o = w.create_unborn("C" + std::to_string(i));
            o->set_position({static_cast<float>((i * 7) % 12) * 0.3f - 1.5f, 0, 0});
            o->add_component<BoxCollider>()->size = vec3(0.5f);
            objs.push_back(o);
        }
        if (reverse_enable) std::reverse(objs.begin(), objs.end());
        for (Object* o : objs) w.bring_to_life(o);
        w.frame(0.02f);
        return names(pw.overlap_box({0, 0, 0}, {3, 1, 1}));
    };
    auto first = run(false);
    ASSERT_EQ(first.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(i)], "C" + std::to_string(i));
    EXPECT_EQ(run(true), first);
    EXPECT_EQ(run(false), first);
}

TEST_F(PhysicsTest, BrokenTransformLeavesTheColliderOut) {
    Object* bad = box("Bad", {0, 0, 0}, {1, 1, 1});
    box("Good", {0, 0, 0}, {1, 1, 1});
    frames(1);
    bad->set_position({NAN, 0, 0});
    frames(2);
    EXPECT_EQ(names(physics->overlap_box({0, 0, 0}, {1, 1, 1})), std::vector<std::string>{"Good"});
    bad->set_position({0, 0, 0});
    EXPECT_EQ(names(physics->overlap_box({0, 0, 0}, {1, 1, 1})),
              (std::vector<std::string>{"Bad", "Good"}));
}

TEST_F(PhysicsTest, RaycastHitsTheNearestSolid) {
    box("Near", {0, 0, 3}, {2, 2, 1});
    box("Far", {0, 0, 6}, {2, 2, 1});
    box("Volume", {0, 0, 1.5f}, {2, 2, 1}, true);
    QueryFilter solids;
    solids.triggers = false;
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 10}, solids);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Near");
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    auto with_triggers = physics->raycast({0, 0, 0}, {0, 0, 10});
    ASSERT_TRUE(with_triggers);
    EXPECT_EQ(with_triggers->collider->object().name(), "Volume");
}

// The physics world keeps the last pose of each body and hears of moves: a
// query right after a change (no step between) sees the body where it is now.
// Every collider of an object follows its moves, whichever of them came
// later or went away in between.
TEST_F(PhysicsTest, CollidersOfOneObjectFollowItsMovesAsTheyComeAndGo) {
    Object* cart = world.create_object("Cart");
    auto* front = cart->add_component<BoxCollider>();
    front->center = {0, 0, 2};
    auto* middle = cart->add_component<SphereCollider>();
    auto* back = cart->add_component<BoxCollider>();
    back->center = {0, 0, -2};
    frames(1);
    // How many colliders the query meets at the cart's front, middle and back.
    auto found = [&](vec3 at) {
        std::vector<std::size_t> n;
        for (float z : {2.0f, 0.0f, -2.0f})
            n.push_back(physics->overlap_box(at + vec3(0, 0, z), vec3(0.1f)).size());
        return n;
    };
    using Counts = std::vector<std::size_t>;
    EXPECT_EQ(found({0, 0, 0}), (Counts{1, 1, 1}));
    cart->remove_component(middle);
    frames(1);
    cart->set_position({10, 0, 0});
    EXPECT_EQ(found({10, 0, 0}), (Counts{1, 0, 1}));
    cart->remove_component(front);
    cart->add_component<CapsuleCollider>();
    frames(1);
    cart->set_position({20, 0, 0});
    EXPECT_EQ(found({20, 0, 0}), (Counts{0, 1, 1}));
    EXPECT_EQ(found({10, 0, 0}), (Counts{0, 0, 0}));
}

TEST_F(PhysicsTest, QueriesSeeChangesMadeJustBefore) {
    Object* cart = world.create_object("Cart");
    Object* crate = box("Crate", {0, 0, 0}, {1, 1, 1});
    crate->set_parent(cart);
    Object* shelf = world.create_object("Shelf");
    shelf->set_position({0, 0, 20});
    frames(1);
    auto found_at = [&](vec3 at) {
        return names(physics->overlap_box(at, vec3(0.1f))) == std::vector<std::string>{"Crate"};
    };
    ASSERT_TRUE(found_at({0, 0, 0}));
    // Each change puts the crate where it was not: not found there before, found after.
    const std::vector<std::tuple<const char*, std::function<void()>, vec3>> changes = {
        {"the parent moves", [&] { cart->set_position({5, 0, 0}); }, {5, 0, 0}},
        {"reparented, keeping its locals", [&] { crate->set_parent(shelf, false); }, {0, 0, 20}},
        {"the parent turns",
         [&] {
             crate->set_local_position({0, 0, 3});
             shelf->set_euler({0, 90, 0});
         },
         {3, 0, 20}},
        {"the parent grows", [&] { shelf->set_local_scale(vec3(4)); }, {13.8f, 0, 20}},
        {"moved while switched off",
         [&] {
             crate->get_component<BoxCollider>()->set_enabled(false);
             EXPECT_FALSE(found_at(crate->position())) << "a disabled body is gone at once";
             shelf->set_position({0, 0, -10});
             crate->get_component<BoxCollider>()->set_enabled(true);
         },
         {12, 0, -10}},
        {"its object deactivated and moved",
         [&] {
             crate->set_active(false);
             shelf->set_position({-20, 0, 0});
             crate->set_active(true);
         },
         {-8, 0, 0}},
    };
    for (auto& [what, change, at] : changes) {
        EXPECT_FALSE(found_at(at)) << what;
        change();
        EXPECT_TRUE(found_at(at)) << what;
    }
    // Both ways of asking agree with the cached pose after a physics step too.
    frames(1);
    EXPECT_TRUE(found_at({-8, 0, 0}));
    auto hit = physics->raycast({-8, 5, 0}, {-8, -5, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2, 1e-3f) << "a box of 1 scaled by 4 reaches 2 up";
}

// The character's capsule queries (r 0.3, 1.8 end to end) against boxes:
// walking on a floor or along a wall is worked out from the face, anything
// else (near an edge, a shape's corner) by Bullet's general test; both must
// find the same gaps. Numbers are the geometry's: a gap over a closing speed.
struct BoxAt {
    vec3 pos, size, euler{0};
};
constexpr float kCapRadius = 0.3f, kCapHeight = 1.8f;
const BoxAt kFloor{{0, -0.5f, 0}, {40, 1, 40}};
const BoxAt kSmallFloor{{0, -0.5f, 0}, {2, 1, 2}};  // its flat top ends at x = 0.96
const BoxAt kWall{{2.2f, 1.5f, 0}, {0.4f, 3, 20}};  // its near face at x = 2
const BoxAt kTiltedPlank{{0, 0, 0}, {10, 0.5f, 10}, {0, 0, 30}};

class CapsuleQueries : public PhysicsTest {
  protected:
    Object* place(const BoxAt& b) {
        Object* o = box("Box", b.pos, b.size);
        o->set_euler(b.euler);
        return o;
    }
};

TEST_F(CapsuleQueries, SweepsMeetFacesWhereTheGeometrySays) {
    struct Case {
        const char* name;
        BoxAt box;
        vec3 from, to;
        float fraction;  // < 0: no hit
        vec3 normal{0};
    };
    const vec3 up{0, 1, 0};
    const float tilted_gap = std::cos(glm::radians(30.0f)) * 2.4f - 0.25f - kCapRadius;
    const Case cases[] = {
        {"down onto a floor", kFloor, {3, 1.1f, 2}, {3, 0.6f, 2}, 0.4f, up},
        {"down onto a floor near its edge", kSmallFloor, {0.8f, 1.1f, 0}, {0.8f, 0.6f, 0}, 0.4f, up},
        {"along a floor it stands on", kFloor, {0, 0.9f, 0}, {1, 0.9f, 0.5f}, -1},
        {"up off a floor", kFloor, {0, 0.9f, 0}, {0, 1.5f, 0}, -1},
        {"short of a floor", kFloor, {0, 1.5f, 0}, {0, 1.2f, 0}, -1},
        {"from resting on a floor, down", kFloor, {0, 0.9005f, 0}, {0, 0.85f, 0}, 0, up},
        {"into a wall", kWall, {0, 1, 0}, {3, 1, 0}, 1.7f / 3, {-1, 0, 0}},
        {"along a wall", kWall, {1.7f, 1, -2}, {1.7f, 1, 2}, -1},
        {"down onto a tilted plank", kTiltedPlank, {0, 3, 0}, {0, 0, 0},
         tilted_gap / (3 * std::cos(glm::radians(30.0f))), {-0.5f, std::cos(glm::radians(30.0f)), 0}},
        {"past a floor's side", kSmallFloor, {2, 0.9f, 0}, {2, -2, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = place(c.box);
        auto hit = physics->sweep_capsule(kCapRadius, kCapHeight, c.from, c.to);
        if (c.fraction < 0) {
            EXPECT_FALSE(hit) << "hit at " << hit->fraction;
        } else if (!hit) {
            ADD_FAILURE() << "no hit";
        } else {
            EXPECT_NEAR(hit->fraction, c.fraction, 1e-3f);
            EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1, 1e-4f);
            EXPECT_EQ(&hit->collider->object(), o);
        }
        world.destroy_immediate(o);
    }
}

TEST_F(CapsuleQueries, PenetrationsOfFacesHaveTheirDepthAndNormal) {
    struct Case {
        const char* name;
        BoxAt box;
        vec3 centre;
        float depth;  // 0: none
        vec3 normal{0};
    };
    const Case cases[] = {
        {"sunk into a floor", kFloor, {5, 0.85f, -3}, 0.05f, {0, 1, 0}},
        {"sunk into a floor near its edge", kSmallFloor, {0.8f, 0.85f, 0}, 0.05f, {0, 1, 0}},
        {"a hair over a floor", kFloor, {0, 0.901f, 0}, 0},
        {"into a wall", kWall, {1.72f, 1, 0}, 0.02f, {-1, 0, 0}},
        {"beside a wall", kWall, {1.69f, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = place(c.box);
        auto pens = physics->capsule_penetrations(kCapRadius, kCapHeight, c.centre);
        if (c.depth == 0) {
            EXPECT_TRUE(pens.empty());
        } else if (pens.size() != 1) {
            ADD_FAILURE() << pens.size() << " penetrations";
        } else {
            EXPECT_NEAR(pens[0].depth, c.depth, 1e-3f);
            EXPECT_NEAR(glm::dot(pens[0].normal, c.normal), 1, 1e-4f);
        }
        world.destroy_immediate(o);
    }
}

}  // namespace
}  // namespace zd::test
