// Weak handles and destruction: when a handle reads empty, what acting
// through an empty one does, and children going with their parents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/probe.h"

namespace zd::test {
namespace {

using Lines = std::vector<std::string>;

// A component whose reference fields are registered, as game components' are.
class Holder : public Component {
  public:
    ObjectRef door;
    CompRef<Probe> bell;
    std::vector<ObjectRef> lamps;

    // The registered names matter here: the warning for an empty handle is expected to quote them,
    // as in "Holder.bell".
    static void describe(ClassBuilder<Holder>& c) {
        c.field("door", &Holder::door).field("bell", &Holder::bell).field("lamps", &Holder::lamps);
    }
};

// Gives each test a fresh world, with the probe and Holder classes registered and the shared
// journal emptied, so exact journal comparisons see only the test's own entries.
class Handles : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        // Registration goes to a global registry, so it runs once and not for every test.
        static bool once = [] {
            Registry::global().add<Holder>("Holder");
            return true;
        }();
        (void)once;
        journal().take();
    }
    World world;
};

TEST_F(Handles, DestroyedObjectReadsEmptyAtTheEndOfTheFrameAndNotBefore) {
    Object* root = world.create_object("Root");
    Object* child = world.create_object("Child", root);
    Object* grandchild = world.create_object("Grandchild", child);
    // The middle object gets no probe, so of the three objects in the tree only two write to the
    // journal.
    Probe* p_root = add_probe(root, "Root");
    add_probe(grandchild, "Grandchild");
    ObjectRef root_ref(root), child_ref(child), grand_ref(grandchild);
    CompRef<Probe> probe_ref(p_root);
    // Runs one frame before anything is destroyed, so the tree is already live when its end is
    // observed.
    world.frame(0.01f);

    bool seen_during_frame = false;
    Probe* watcher = add_probe(world.create_object("Watcher"), "W");
    world.frame(0.01f);
    // The hook is set after the previous frame, so it first runs in the frame that carries out the
    // destruction. It captures locals by reference, which holds because no frame runs after this
    // test's scope ends.
    watcher->at_after_frame = [&](Probe&) {
        // Destroyed earlier this frame, still whole until the frame ends.
        seen_during_frame = !root_ref.empty() && !grand_ref.empty() && !probe_ref.empty() &&
                            !root->destroyed() && world.find("/Root/Child/Grandchild");
    };
    world.destroy(root);
    // Asking for destruction does not empty the handle; that happens when the frame ends.
    EXPECT_FALSE(root_ref.empty());
    // Drops the entries of the earlier frames, so what is heard below starts with the destruction.
    journal().take();
    world.frame(0.01f);

    EXPECT_TRUE(seen_during_frame);
    for (auto* ref : {&root_ref, &child_ref, &grand_ref}) EXPECT_TRUE(ref->empty());
    EXPECT_TRUE(probe_ref.empty());
    EXPECT_FALSE(static_cast<bool>(probe_ref));
    EXPECT_EQ(world.find("/Root"), nullptr);
    // Only the watcher is left of the four objects made.
    EXPECT_EQ(world.object_count(), 1u);
    // The whole tree heard it: disabled, parents first, while still whole; then destroyed.
    Lines heard = journal().without({"physics", "frame", "after_frame", "gui"});
    // Two probes with two lifecycle entries each, once the per-frame hooks are filtered out.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(Lines(heard.begin(), heard.begin() + 2),
              (Lines{"Root:disabled", "Grandchild:disabled"}));
    // The order of the destroyed entries is deliberately left open; only the disabled ones are
    // checked parents first.
    EXPECT_THAT(Lines(heard.begin() + 2, heard.end()),
                ::testing::UnorderedElementsAre("Root:destroyed", "Grandchild:destroyed"));
}

TEST_F(Handles, DestroyingTwiceOrWithADelay) {
    Object* a = world.create_object("A");
    Object* b = world.create_object("B");
    add_probe(a, "A");
    ObjectRef a_ref(a), b_ref(b);
    world.destroy(a);
    // A second request in the same frame must not lead to a second destroyed entry.
    world.destroy(a);
    world.destroy(b, 0.1f);
    world.frame(1.0f / 60);
    EXPECT_TRUE(a_ref.empty());
    EXPECT_EQ(journal().count("A:destroyed"), 1u);
    // With the frame above this makes five frames of 1/60 s, or 0.083 s. The sixth reaches 0.1 s,
    // and b goes in that frame.
    for (int i = 0; i < 4; ++i) world.frame(1.0f / 60);
    EXPECT_FALSE(b_ref.empty()) << "0.083 s of 0.1";
    world.frame(1.0f / 60);
    EXPECT_TRUE(b_ref.empty());
}

TEST_F(Handles, EmptyHandleWarnsOnceNamingComponentAndField) {
    Object* door = world.create_object("Door");
    Object* bell = world.create_object("Bell");
    Holder* h = world.create_object("Holder")->add_component<Holder>();
    h->door = door;  // assigned after the component was made: still named
    h->bell = add_probe(bell, "Bell");
    world.destroy(door);
    world.destroy(bell);
    world.frame(0.01f);

    // Created only after the objects are gone, so it collects just the warnings from the handle
    // uses below.
    LogCatcher warnings(LogLevel::Warning);
    EXPECT_EQ(h->door.get(), nullptr);
    h->door.set_active(true);  // does nothing, says nothing more
    EXPECT_EQ(h->door.get(), nullptr);
    EXPECT_FALSE(h->door.active_self());
    EXPECT_EQ(h->door.try_get(), nullptr);
    // The first get() warned; the later get(), set_active(), active_self() and try_get() added
    // nothing.
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("Holder"), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find("door"), std::string::npos) << warnings.lines[0];

    // Each handle warns for itself: door's warning does not use up bell's, and asking bell twice
    // still adds only one line.
    EXPECT_EQ(h->bell.get(), nullptr);
    EXPECT_EQ(h->bell.get(), nullptr);
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[1].find("Holder.bell"), std::string::npos) << warnings.lines[1];

    // try_get is for code that expects emptiness: silent.
    ObjectRef plain;
    EXPECT_EQ(plain.try_get(), nullptr);
    EXPECT_EQ(warnings.lines.size(), 2u);
}

TEST_F(Handles, SceneChangeKeepsOnlyPersistentRoots) {
    Object* ads = world.create_object("Ads");
    Object* ads_child = world.create_object("Service", ads);
    Object* menu = world.create_object("Menu");
    add_probe(ads_child, "Kept");
    add_probe(world.create_object("Button", menu), "Gone");
    // Persistence belongs to whole trees, so marking a child has to keep its root, or the child
    // would be destroyed along with it.
    world.mark_persistent(ads_child);  // marks its root
    EXPECT_TRUE(ads->persistent());
    ObjectRef menu_ref(menu), kept_ref(ads_child);
    journal().take();

    world.destroy_scene_objects();  // at once, not at the end of a frame
    EXPECT_TRUE(menu_ref.empty());
    EXPECT_FALSE(kept_ref.empty());
    // An exact comparison: the probe in the kept tree must stay silent, without even being
    // disabled and enabled again.
    EXPECT_EQ(journal().take(), (Lines{"Gone:disabled", "Gone:destroyed"}));
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.find("/Ads/Service"), ads_child);
}

TEST_F(Handles, ActivationAndDestructionAreReported) {
    Object* a = world.create_object("A");
    Object* b = world.create_object("B", a);
    // Capture starts after the objects are made, so their creation is not among the events.
    world.trace().set_capture(true);
    b->set_active(false);
    b->set_active(false);  // no change, no event
    world.destroy(a);
    // Nothing is reported at the request; the event comes when the frame carries it out.
    EXPECT_TRUE(world.trace().of_kind("destroy").empty());
    world.frame(0.01f);
    auto active = world.trace().of_kind("active");
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["path"], "/A/B");
    EXPECT_EQ(active[0]["on"], false);
    auto destroyed = world.trace().of_kind("destroy");
    ASSERT_EQ(destroyed.size(), 1u) << "one event for the tree";
    EXPECT_EQ(destroyed[0]["path"], "/A");
    // The event carries the number of the frame that destroyed the tree, here the first one this
    // world has run.
    EXPECT_EQ(destroyed[0]["frame"], 1);
}

TEST_F(Handles, HandlesCompareByTargetAndSurviveReallocation) {
    Object* a = world.create_object("A");
    Object* b = world.create_object("B");
    ObjectRef ra(a), ra2(a), rb(b);
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    // A handle also compares directly with a raw object pointer.
    EXPECT_TRUE(ra == a);
    std::vector<ObjectRef> many;
    // Odd places refer to a and even ones to b. The vector grows without reserving, so the handles
    // are moved to new storage several times and must still follow their targets.
    for (int i = 0; i < 100; ++i) many.push_back(i % 2 ? a : b);
    world.destroy(a);
    world.frame(0.01f);
    // Exactly the handles to a are empty; those to b are untouched by its neighbour's end.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(many[i].empty(), i % 2 == 1);
    EXPECT_TRUE(ra == ObjectRef()) << "an emptied handle equals an empty one";
}

}  // namespace
}  // namespace zd::test
