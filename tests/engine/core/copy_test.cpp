// Copies of templates: references inside the template point into the copy,
// field values come along, and copy and template share no state.
#include <gtest/gtest.h>

#include "engine/core/runner.h"

namespace zd::test {
namespace {

// Carries one field of each kind a copy has to handle: plain values, object and component
// references, a list of references and a binding. It also records in on_created() what it held at
// that moment, so the tests can tell when the values arrived.
class Linker : public Component {
  public:
    int count = 0;
    std::string text;
    std::vector<float> weights;
    // By the fixture's wiring the first two point inside the template and must be remapped, while
    // outer points outside it and must stay as it is.
    ObjectRef self_ref, other_ref, outer;
    CompRef<Linker> peer, outer_comp;
    std::vector<ObjectRef> list;
    Binding button;
    int runtime_only = 0;  // not a field: a copy starts from the default

    // What the copy saw when it was created.
    int count_at_created = -1;
    // Together with count_at_created this is left out of describe(), so a copy shows what its own
    // on_created() saw and not a value carried over from the template.
    bool self_ref_was_own = false;

    // Only what is registered here is carried into a copy. A new member that copies should keep
    // needs a line here, or it starts from its default like runtime_only.
    static void describe(ClassBuilder<Linker>& c) {
        c.field("count", &Linker::count)
            .field("text", &Linker::text)
            .field("weights", &Linker::weights)
            .field("selfRef", &Linker::self_ref)
            .field("otherRef", &Linker::other_ref)
            .field("outer", &Linker::outer)
            .field("peer", &Linker::peer)
            .field("outerComp", &Linker::outer_comp)
            .field("list", &Linker::list)
            .field("button", &Linker::button);
    }

  protected:
    void on_created() override {
        // The default of -1 tells "never created" apart from "created before the fields were
        // filled", which would leave 0 here.
        count_at_created = count;
        self_ref_was_own = self_ref.try_get() == &object();
    }
};

// Builds a two-object template whose references run in both directions, plus one live object
// outside it. The tests then instantiate all or part of it and compare the copy with the
// originals.
class Copies : public ::testing::Test {
  protected:
    void SetUp() override {
        register_runner();
        // SetUp runs before every test but the registry is global, so the static initialiser
        // registers the class a single time per process.
        static bool once = [] {
            Registry::global().add<Linker>("Linker");
            return true;
        }();
        (void)once;
        // The journal outlives a single test, so entries left by an earlier one are dropped here.
        journal().take();

        // Tpl { Kid }, both with a Linker, and an object outside the template.
        outside = world.create_object("Outside");
        outside_linker = outside->add_component<Linker>();
        tpl = world.create_unborn("Tpl");
        kid = world.create_unborn("Kid", tpl);
        root_linker = tpl->add_component<Linker>();
        kid_linker = kid->add_component<Linker>();

        root_linker->count = 7;
        root_linker->text = "seven";
        root_linker->weights = {0.5f, 2.0f};
        root_linker->self_ref = tpl;
        root_linker->other_ref = kid;
        root_linker->outer = outside;
        root_linker->peer = kid_linker;
        root_linker->outer_comp = outside_linker;
        // Mixes an inner child, an outer object, the template root and an empty reference, so that
        // remapping is checked entry by entry and in order.
        root_linker->list = {kid, outside, tpl, ObjectRef()};
        root_linker->button.target = kid;
        root_linker->button.operation = "Ping";

        // The kid points back up while the root points down to it. Neither object can be fully
        // rewired until both copies exist, so remapping has to come after the whole tree is built.
        kid_linker->self_ref = kid;
        kid_linker->other_ref = tpl;
        kid_linker->peer = root_linker;
    }

    World world;
    Object *outside = nullptr, *tpl = nullptr, *kid = nullptr;
    Linker *outside_linker = nullptr, *root_linker = nullptr, *kid_linker = nullptr;
};

TEST_F(Copies, InnerReferencesPointIntoTheCopyOuterOnesStay) {
    Object* copy = world.instantiate(*tpl);
    ASSERT_NE(copy, tpl);
    Object* copy_kid = copy->child(0);
    ASSERT_NE(copy_kid, nullptr);
    auto* c = copy->get_component<Linker>();
    auto* ck = copy_kid->get_component<Linker>();
    // Stops the test here if a component is missing, since both pointers are dereferenced below.
    ASSERT_TRUE(c && ck);
    ASSERT_NE(c, root_linker);

    EXPECT_EQ(c->self_ref.try_get(), copy);
    EXPECT_EQ(c->other_ref.try_get(), copy_kid);
    EXPECT_EQ(c->outer.try_get(), outside);
    EXPECT_EQ(c->peer.try_get(), ck);
    EXPECT_EQ(c->outer_comp.try_get(), outside_linker);
    ASSERT_EQ(c->list.size(), 4u);
    EXPECT_EQ(c->list[0].try_get(), copy_kid);
    EXPECT_EQ(c->list[1].try_get(), outside);
    EXPECT_EQ(c->list[2].try_get(), copy);
    // An empty entry stays empty and keeps its place, so the list does not shrink.
    EXPECT_TRUE(c->list[3].empty());
    EXPECT_EQ(c->button.target.try_get(), copy_kid);
    EXPECT_EQ(c->button.operation, "Ping");
    EXPECT_EQ(ck->self_ref.try_get(), copy_kid);
    EXPECT_EQ(ck->other_ref.try_get(), copy);
    EXPECT_EQ(ck->peer.try_get(), c);

    // The template is untouched.
    EXPECT_EQ(root_linker->self_ref.try_get(), tpl);
    EXPECT_EQ(root_linker->peer.try_get(), kid_linker);
    EXPECT_EQ(root_linker->button.target.try_get(), kid);
    // Created after the remapping, with the copied values in place.
    EXPECT_EQ(c->count_at_created, 7);
    EXPECT_TRUE(c->self_ref_was_own);
}

TEST_F(Copies, CopyingASubtreeTreatsItsParentAsOutside) {
    // Only the kid is copied, so the root is not part of the copied set and references to it must
    // keep pointing at the original.
    Object* copy = world.instantiate(*kid);
    auto* ck = copy->get_component<Linker>();
    EXPECT_EQ(ck->self_ref.try_get(), copy);
    EXPECT_EQ(ck->other_ref.try_get(), tpl);
    EXPECT_EQ(ck->peer.try_get(), root_linker);
}

TEST_F(Copies, FieldValuesAreCopiedAndNotShared) {
    // Set on the template and not registered as a field, so the copy must read 0 and not 3.
    root_linker->runtime_only = 3;
    kid_linker->set_enabled(false);
    tpl->set_tag("Orange");
    kid->set_active(false);
    kid->set_local_position({1, 2, 3});
    tpl->set_local_scale(vec3(2));

    Object* copy = world.instantiate(*tpl);
    auto* c = copy->get_component<Linker>();
    Object* copy_kid = copy->child(0);
    // Only the root of the copy gets the suffix; children keep their names, so paths below the
    // root still match the template's.
    EXPECT_EQ(copy->name(), "Tpl(Clone)");
    EXPECT_EQ(copy_kid->name(), "Kid");
    EXPECT_EQ(copy->tag(), "Orange");
    EXPECT_FALSE(copy_kid->active_self());
    EXPECT_EQ(copy_kid->local_position(), vec3(1, 2, 3));
    EXPECT_EQ(copy->local_scale(), vec3(2));
    EXPECT_FALSE(copy_kid->get_component<Linker>()->enabled());
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->text, "seven");
    EXPECT_EQ(c->weights, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(c->runtime_only, 0);

    // Changes each kind of value in the copy, including a vector and a string with their own
    // storage, then checks that the template did not follow.
    c->count = 1;
    c->weights.push_back(9);
    c->text += "!";
    EXPECT_EQ(root_linker->count, 7);
    EXPECT_EQ(root_linker->weights.size(), 2u);
    EXPECT_EQ(root_linker->text, "seven");

    // Two copies are two objects with their own lives.
    Object* second = world.instantiate(*tpl);
    // Watches the copy through a weak handle, because the raw pointer must not be used once the
    // frame below has destroyed the object.
    ObjectRef first_ref(copy);
    world.destroy(copy);
    world.frame(0.01f);
    EXPECT_TRUE(first_ref.empty());
    EXPECT_EQ(second->get_component<Linker>()->self_ref.try_get(), second);
    // Both copies have the same name, so this path leads to the second only because the first is
    // really gone.
    EXPECT_EQ(world.find("/Tpl(Clone)"), second);
}

TEST_F(Copies, RunningSequencesAndDelayedCallsStayWithTheTemplate) {
    Object* live = world.create_object("Live");
    Runner* r = add_runner(live);
    r->start_sequence("Ticker");
    // Due after 0.05 s, well within the ten frames below (about 0.167 s). The original's single
    // ping shows the time was long enough for a copied call to fire as well.
    r->invoke("Ping", 0.05f);
    Object* copy = world.instantiate(*live);
    Runner* rc = copy->get_component<Runner>();
    for (int i = 0; i < 10; ++i) world.frame(1.0f / 60);
    EXPECT_EQ(rc->ticks, 0);
    EXPECT_EQ(rc->pings, 0);
    EXPECT_EQ(r->pings, 1);
    EXPECT_EQ(rc->running_sequences(), 0);
}

TEST_F(Copies, PlacedAtWorldPoseUnderAParentAndReported) {
    Object* holder = world.create_object("Holder");
    // The parent is moved, scaled and turned so that a pose wrongly taken as local would show:
    // with a scale of 2, a local y of 2 would end up at 4 in the world.
    holder->set_position({10, 0, 0});
    holder->set_local_scale(vec3(2));
    holder->set_euler({0, 90, 0});
    world.trace().set_capture(true);

    quat rot = euler_degrees({0, 45, 0});
    Object* copy = world.instantiate(*tpl, holder, vec3(1, 2, 3), rot);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_NEAR(glm::distance(copy->position(), vec3(1, 2, 3)), 0, 1e-4);
    EXPECT_NEAR(angle_degrees(copy->rotation(), rot), 0, 1e-2);

    auto spawns = world.trace().of_kind("spawn");
    // The template has two objects, yet one event covers the whole copied tree.
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["path"], "/Holder/Tpl(Clone)");
    EXPECT_EQ(spawns[0]["from"], "/Tpl");
    // Copying is not activation: the copy being built says nothing on its own.
    kid->set_active(false);
    // Drops whatever switching the template's kid recorded, so that only events from the copying
    // remain.
    world.trace().clear_captured();
    world.instantiate(*tpl);
    EXPECT_TRUE(world.trace().of_kind("active").empty());
}

}  // namespace
}  // namespace zd::test
