// Trigger volumes and solid contacts: which events each side hears, how many,
// in what order, and what a switched-off collider or object still hears.
#include <btBulletDynamicsCommon.h>

#include <random>

#include "engine/physics/physics_body.h"
#include "physics_fixture.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;

enum class Mover { Static, Kinematic, DynamicNoGravity };

struct MoverCase {
    const char* name;
    Mover kind;
};

class TriggerWalk : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

// The body is placed inside for five steps, then outside: one enter, a stay
// on every step inside (the entry step too), one exit, on both sides.
TEST_P(TriggerWalk, EnterStayExitCounts) {
    Object* volume = box("Volume", {0, 1, 0}, {2, 2, 2}, true);
    log_on(volume);
    Object* player = world.create_object("Player");
    player->set_position({-5, 1, 0});
    player->add_component<SphereCollider>()->radius = 0.3f;
    if (GetParam().kind == Mover::Kinematic) body(player, 1, true);
    if (GetParam().kind == Mover::DynamicNoGravity) body(player, 1, false, false);
    log_on(player);

    frames(3);
    EXPECT_TRUE(lines.empty());
    player->set_position({0.5f, 1, 0});
    frames(5);
    player->set_position({5, 1, 0});
    frames(3);

    EXPECT_EQ(count(lines, "Volume:enter:Player"), 1u);
    EXPECT_EQ(count(lines, "Volume:stay:Player"), 5u);
    EXPECT_EQ(count(lines, "Volume:exit:Player"), 1u);
    EXPECT_EQ(count(lines, "Player:enter:Volume"), 1u);
    EXPECT_EQ(count(lines, "Player:stay:Volume"), 5u);
    EXPECT_EQ(count(lines, "Player:exit:Volume"), 1u);
    EXPECT_EQ(lines.size(), 14u) << "nothing but trigger events, no collision events";
    EXPECT_EQ(lines.front(), "Volume:enter:Player");
    EXPECT_EQ(lines[1], "Player:enter:Volume");
    EXPECT_EQ(lines[2], "Volume:stay:Player");
}

INSTANTIATE_TEST_SUITE_P(Bodies, TriggerWalk,
                         ::testing::Values(MoverCase{"static", Mover::Static},
                                           MoverCase{"kinematic", Mover::Kinematic},
                                           MoverCase{"dynamic", Mover::DynamicNoGravity}),
                         [](auto& p) { return std::string(p.param.name); });

// A body sliding through a volume step by step: the stay count matches the
// steps it overlaps, and a partly inside sphere already counts.
TEST_F(PhysicsTest, WalkingThroughCountsEveryStepInside) {
    Object* volume = box("Volume", {0, 1, 0}, {2, 2, 2}, true);
    log_on(volume);
    Object* player = world.create_object("Player");
    player->add_component<SphereCollider>()->radius = 0.25f;
    body(player, 1, true);
    int inside = 0;
    for (int i = 0; i <= 60; ++i) {
        float x = -3 + 0.1f * static_cast<float>(i);
        player->set_position({x, 1, 0});
        if (std::abs(x) < 1.24f) ++inside;
        frames(1);
    }
    EXPECT_EQ(count(lines, "Volume:enter:Player"), 1u);
    EXPECT_EQ(count(lines, "Volume:exit:Player"), 1u);
    EXPECT_EQ(count(lines, "Volume:stay:Player"), static_cast<std::size_t>(inside));
}

TEST_F(PhysicsTest, InactiveOrDisabledTriggerHearsAndCausesNothing) {
    Object* off = box("Off", {0, 1, 0}, {2, 2, 2}, true);
    log_on(off);
    off->set_active(false);
    Object* disabled = box("Disabled", {0, 1, 0}, {2, 2, 2}, true);
    log_on(disabled);
    disabled->get_component<BoxCollider>()->set_enabled(false);
    Object* player = world.create_object("Player");
    player->set_position({0, 1, 0});
    player->add_component<SphereCollider>();
    body(player, 1, true);
    log_on(player);

    frames(5);
    player->set_position({5, 1, 0});
    frames(2);
    EXPECT_EQ(lines, Lines{});
}

// Switching a trigger off while the body is inside ends the pair on the next
// step: the body hears the exit, the switched-off side hears nothing, and no
// stay or enter follows while it stays off.
TEST_F(PhysicsTest, SwitchingOffWhileInsideEndsThePairForTheOtherSide) {
    struct Case {
        const char* how;
        void (*switch_off)(Object*);
        void (*switch_on)(Object*);
    };
    const Case cases[] = {
        {"deactivate object", [](Object* o) { o->set_active(false); },
         [](Object* o) { o->set_active(true); }},
        {"disable collider", [](Object* o) { o->get_component<BoxCollider>()->set_enabled(false); },
         [](Object* o) { o->get_component<BoxCollider>()->set_enabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        World w;
        auto& pw = w.add_service<PhysicsWorld>();
        (void)pw;
        lines.clear();
        Object* volume = w.create_object("Volume");
        volume->set_position({0, 1, 0});
        volume->add_component<BoxCollider>()->isTrigger = true;
        volume->add_component<ContactLog>()->out = &lines;
        Object* player = w.create_object("Player");
        player->set_position({0, 1, 0});
        player->add_component<SphereCollider>()->radius = 0.2f;
        body(player, 1, true);
        player->add_component<Rigidbody>()->isKinematic = true;
        player->add_component<ContactLog>()->out = &lines;

        w.frame(kStep);
        EXPECT_EQ(count(lines, "Volume:enter:Player"), 1u);
        lines.clear();
        c.switch_off(volume);
        for (int i = 0; i < 4; ++i) w.frame(kStep);
        EXPECT_EQ(lines, Lines{"Player:exit:Volume"});

        lines.clear();
        c.switch_on(volume);
        w.frame(kStep);
        EXPECT_EQ(count(lines, "Volume:enter:Player"), 1u) << "back on: the body is found again";
        EXPECT_EQ(count(lines, "Player:enter:Volume"), 1u);
    }
}

// A handler that switches its own trigger off in the middle of the event
// delivery: the rest of that step's events of the trigger are not delivered.
class SwitchOffOnEnter : public Component {
  public:
    std::vector<std::string>* out = nullptr;

  protected:
    void on_trigger_enter(Collider& o) override {
        out->push_back("switch-off:" + o.object().name());
        object().set_active(false);
    }
    void on_trigger_stay(Collider&) override { out->push_back("stay after switch-off"); }
};

TEST_F(PhysicsTest, DeactivatedInsideItsOwnEnterHandlerProducesNothingMore) {
    Object* volume = box("Volume", {0, 1, 0}, {2, 2, 2}, true);
    volume->add_component<SwitchOffOnEnter>()->out = &lines;
    Object* player = world.create_object("Player");
    player->set_position({0, 1, 0});
    player->add_component<SphereCollider>()->radius = 0.2f;
    body(player, 1, true);
    log_on(player);
    frames(4);
    EXPECT_EQ(lines, Lines{"switch-off:Player"})
        << "the body never heard the enter, so no exit either";
}

// A handler may destroy the other body at once (a trap that swallows what
// falls in): the rest of the step goes on without it.
class Swallow : public Component {
protected:
    void on_trigger_enter(Collider& o) override { world().destroy_immediate(&o.object()); }
};

TEST_F(PhysicsTest, HandlerDestroyingTheOtherBodyAtOnce) {
    Object* trap = box("Trap", {0, 1, 0}, {2, 2, 2}, true);
    log_on(trap);
    trap->add_component<Swallow>();
    for (int i = 0; i < 3; ++i) {
        Object* o = world.create_object("Fruit" + std::to_string(i));
        o->set_position({0.5f * static_cast<float>(i), 1, 0});
        o->add_component<SphereCollider>()->radius = 0.2f;
        body(o, 1, false, false);
        log_on(o);
    }
    frames(3);
    EXPECT_EQ(lines, (Lines{"Trap:enter:Fruit0", "Trap:enter:Fruit1", "Trap:enter:Fruit2"}));
    EXPECT_EQ(world.find("/Fruit1"), nullptr);
}

TEST_F(PhysicsTest, DestroyedTriggerEndsSilently) {
    Object* volume = box("Volume", {0, 1, 0}, {2, 2, 2}, true);
    Object* player = world.create_object("Player");
    player->set_position({0, 1, 0});
    player->add_component<SphereCollider>()->radius = 0.2f;
    body(player, 1, true);
    log_on(player);
    frames(1);
    lines.clear();
    world.destroy(volume);  // at the end of the next frame, after its physics
    frames(3);
    EXPECT_EQ(lines, Lines{"Player:stay:Volume"});
}

// Bodies and triggers taken out from among many overlapping ones take their
// pairs with them and leave everyone else's as they were: what is left still
// hears its exits, and what comes next pairs afresh.
TEST_F(PhysicsTest, TakingOutBodiesAmongManyPairsLeavesTheOthersWhole) {
    Object* a = box("A", {0, 1, 0}, {4, 2, 4}, true);
    Object* b = box("B", {0.5f, 1, 0}, {4, 2, 4}, true);
    Object* c = box("C", {-0.5f, 1, 0}, {4, 2, 4}, true);
    for (Object* o : {a, c}) log_on(o);
    std::vector<Object*> walkers;
    for (int i = 0; i < 5; ++i) {
        Object* o = world.create_object("W" + std::to_string(i));
        o->set_position({0.2f * static_cast<float>(i) - 0.4f, 1, 0});
        o->add_component<SphereCollider>()->radius = 0.2f;
        body(o, 1, true);
        walkers.push_back(o);
    }
    frames(2);
    world.destroy(walkers[1]);
    world.destroy(b);
    world.destroy(walkers[3]);
    frames(2);
    lines.clear();
    Object* late = world.create_object("Late");
    late->set_position({0, 1, 0});
    late->add_component<SphereCollider>()->radius = 0.2f;
    body(late, 1, true);
    for (int i : {0, 2, 4}) walkers[static_cast<std::size_t>(i)]->set_position({30, 1, 0});
    frames(1);
    EXPECT_EQ(lines, (Lines{"A:exit:W0", "A:exit:W2", "A:exit:W4", "C:exit:W0", "C:exit:W2", "C:exit:W4",
                            "A:enter:Late", "A:stay:Late", "C:enter:Late", "C:stay:Late"}));
}

// Events come in the order of the colliders' creation, and a body moving from
// one volume straight into the next leaves the first before it enters the second.
TEST_F(PhysicsTest, EventOrderIsByCreationAndExitsComeFirst) {
    Object* b = box("B", {3, 1, 0}, {2, 2, 2}, true);
    Object* a = box("A", {0, 1, 0}, {2, 2, 2}, true);
    Object* c = box("C", {3, 1, 0.5f}, {2, 2, 2}, true);
    for (Object* o : {a, b, c}) log_on(o);
    Object* player = world.create_object("Player");
    player->set_position({0, 1, 0});
    player->add_component<SphereCollider>()->radius = 0.2f;
    body(player, 1, true);
    frames(1);
    lines.clear();
    player->set_position({3, 1, 0});
    frames(1);
    EXPECT_EQ(lines, (Lines{"A:exit:Player", "B:enter:Player", "B:stay:Player", "C:enter:Player",
                            "C:stay:Player"}));
}

// Two triggers never pair, nor do two colliders of one object.
TEST_F(PhysicsTest, TriggersDoNotPairWithTriggersOrTheirOwnObject) {
    Object* a = box("A", {0, 1, 0}, {4, 2, 2}, true);
    auto* solid = a->add_component<SphereCollider>();  // inside A's own trigger
    solid->radius = 0.3f;
    solid->center = {-1.5f, 0, 0};
    Object* b = box("B", {2, 1, 0}, {2, 2, 2}, true);  // overlaps A's trigger only
    log_on(a);
    log_on(b);
    frames(3);
    EXPECT_EQ(lines, Lines{});
}

TEST_F(PhysicsTest, SolidContactBeginsOnceAndEndsWhenParted) {
    ground();
    Object* crate = box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    body(crate, 2);
    log_on(crate);
    Object* g = world.find("/Ground");
    log_on(g);
    seconds(2);
    EXPECT_EQ(count(lines, "Crate:begin:Ground"), 1u);
    EXPECT_EQ(count(lines, "Ground:begin:Crate"), 1u);
    EXPECT_EQ(count(lines, "Crate:end:Ground"), 0u) << "resting on the ground stays one contact";
    crate->set_position({0, 5, 0});
    frames(2);
    EXPECT_EQ(count(lines, "Crate:end:Ground"), 1u);
    EXPECT_EQ(count(lines, "Ground:end:Crate"), 1u);
}

// Turning a solid floor into a trigger at run time lets the crate fall through it.
TEST_F(PhysicsTest, FloorTurnedTriggerLetsBodiesThrough) {
    Object* floor = ground();
    Object* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    body(crate);
    log_on(crate);
    seconds(1);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f);
    floor->get_component<BoxCollider>()->isTrigger = true;
    seconds(1);
    EXPECT_LT(crate->position().y, -1.0f);
    EXPECT_EQ(count(lines, "Crate:begin:Ground"), 1u);
    EXPECT_EQ(count(lines, "Crate:end:Ground"), 1u);
    EXPECT_EQ(count(lines, "Crate:enter:Ground"), 1u);
}

// A trigger standing on the ground hears nothing of it, nor of a prop inside
// it; a shape without rigid body that something moves is felt from then on.
TEST_F(PhysicsTest, StaticTriggersFeelOnlyWhatMoves) {
    ground();
    Object* marker = box("Marker", {0, 0.5f, 0}, {2, 2, 2}, true);
    log_on(marker);
    Object* prop = box("Prop", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    Object* walker = box("Walker", {5, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    frames(3);
    EXPECT_EQ(lines, Lines{});
    walker->set_position({0.5f, 0.5f, 0});
    frames(1);
    EXPECT_EQ(lines, (Lines{"Marker:enter:Walker", "Marker:stay:Walker"})) << "and not the prop";
    EXPECT_EQ(prop->position(), vec3(0, 0.5f, 0));
}

// Static shapes (walls, the ground) do not touch each other: no events.
TEST_F(PhysicsTest, StaticShapesDoNotCollideWithEachOther) {
    log_on(ground());
    log_on(box("Wall", {0, 1, 0}, {4, 2, 0.5f}));
    frames(3);
    EXPECT_EQ(lines, Lines{});
}

// Contacts that nobody hears are left out of the simulation; a listener that
// comes later still hears a contact already going on (as an enter then), and
// solid contacts of the same kind likewise.
TEST_F(PhysicsTest, ListenerAddedLaterHearsContactsAlreadyGoingOn) {
    Object* volume = box("Volume", {0, 1, 0}, {2, 2, 2}, true);
    Object* wall = box("Wall", {3, 1, 0}, {1, 2, 2});
    Object* cart = box("Cart", {-5, 1, 0}, {1, 1, 1});  // moved: a kinematic shape
    frames(2);
    cart->set_position({0.5f, 1, 0});
    frames(2);
    EXPECT_TRUE(lines.empty());
    log_on(volume);
    frames(1);
    EXPECT_EQ(lines, (Lines{"Volume:enter:Cart", "Volume:stay:Cart"}));
    lines.clear();
    cart->set_position({2.2f, 1, 0});  // now touching the wall, out of the volume
    frames(1);
    log_on(wall);
    frames(1);
    EXPECT_EQ(lines, (Lines{"Volume:exit:Cart", "Wall:begin:Cart"}));
}

// Whether a box and a round body overlap is Bullet's own answer: shapes
// placed round a turned box at random, touching it, clear of it or deep in
// it, hear a stay exactly when Bullet's general test of the same two shapes
// finds them touching; whichever of the two is the trigger.
TEST_F(PhysicsTest, BoxAndRoundShapesOverlapWhereBulletSaysTheyTouch) {
    struct Reference : btCollisionWorld::ContactResultCallback {
        float nearest = 1e9f;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            nearest = std::min(nearest, static_cast<float>(cp.getDistance()));
            return 0;
        }
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld reference(&dispatcher, &broadphase, &config);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.3f, 3), radius(0.1f, 0.8f);
    auto turn = [&] { return glm::normalize(quat(unit(rng), unit(rng), unit(rng), unit(rng))); };
    int touching = 0, apart = 0;
    for (int round = 0; round < 2; ++round) {
        const bool box_is_trigger = round == 0;
        for (int shape = 0; shape < 2; ++shape) {
            const bool capsule = shape == 0;
            SCOPED_TRACE(std::string(box_is_trigger ? "box trigger, " : "round trigger, ") +
                         (capsule ? "capsule" : "sphere"));
            World w;
            w.add_service<PhysicsWorld>();
            std::vector<std::string> heard;
            const vec3 dims(size(rng), size(rng), size(rng));
            Object* volume = w.create_object("Box");
            volume->set_rotation(turn());
            auto* box = volume->add_component<BoxCollider>();
            box->size = dims;
            box->isTrigger = box_is_trigger;
            volume->add_component<ContactLog>()->out = &heard;
            Object* player = w.create_object("Round");
            player->set_position({20, 0, 0});
            const float r = radius(rng), h = 2 * r + size(rng);
            Collider* round_collider;
            if (capsule) {
                auto* c = player->add_component<CapsuleCollider>();
                c->radius = r;
                c->height = h;
                round_collider = c;
            } else {
                auto* c = player->add_component<SphereCollider>();
                c->radius = r;
                round_collider = c;
            }
            round_collider->isTrigger = !box_is_trigger;
            auto* rb = player->add_component<Rigidbody>();
            rb->isKinematic = true;
            w.frame(kStep);

            vec3 half = 0.5f * dims;
            btBoxShape ref_box(to_bt(half));
            ref_box.setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            btCapsuleShape ref_capsule(r, h - 2 * r);
            btSphereShape ref_sphere(r);
            btCollisionObject a, b;
            a.setCollisionShape(&ref_box);
            a.setWorldTransform(btTransform(to_bt(volume->rotation()), btVector3(0, 0, 0)));
            b.setCollisionShape(capsule ? static_cast<btCollisionShape*>(&ref_capsule)
                                        : &ref_sphere);
            for (int i = 0; i < 400; ++i) {
                vec3 dir = glm::normalize(vec3(unit(rng), unit(rng), unit(rng)));
                float reach = glm::length(half) + r + (capsule ? 0.5f * h : 0.0f);
                vec3 pos = dir * reach * (0.7f + 0.3f * unit(rng));
                quat rot = capsule ? turn() : quat(1, 0, 0, 0);
                player->set_position(pos);
                player->set_rotation(rot);
                heard.clear();
                w.frame(kStep);
                b.setWorldTransform(btTransform(to_bt(player->rotation()), to_bt(pos)));
                Reference ref;
                reference.contactPairTest(&a, &b, ref);
                if (std::abs(ref.nearest) < 2e-3f) continue;  // too close to call
                bool expected = ref.nearest < 0;
                (expected ? touching : apart) += 1;
                EXPECT_EQ(count(heard, "Box:stay:Round"), expected ? 1u : 0u)
                    << "at " << pos.x << " " << pos.y << " " << pos.z << ", Bullet's distance "
                    << ref.nearest;
            }
        }
    }
    EXPECT_GT(touching, 100);
    EXPECT_GT(apart, 100);
}

}  // namespace
}  // namespace zd::test
