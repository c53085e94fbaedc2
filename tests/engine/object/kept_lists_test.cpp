// The world keeps what its look-ups by class and by tag find, until its shape
// changes: after every kind of change they must answer what a walk of the
// whole world answers, in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/probe.h"

namespace zd::test {
namespace {

// Plain walks over the roots and their children work out the expected answers afresh each time,
// and the world's own look-ups are held against them. One test runs a chain of changes on a single
// world and compares both after each step, so an answer left over from an earlier shape shows up
// at the step that made it stale. The other asks the world from inside a component's callback,
// while a branch is still switching off. Results are compared as pointers, so the same objects
// must come back in the same order.
class Other : public Component {};

void register_classes() {
    register_probe();
    // The static's initialiser runs on the first call only, so repeating the test in one process
    // adds the class once.
    static bool done = [] {
        Registry::global().add<Other>("KeptListsOther");
        return true;
    }();
    (void)done;
}

// What the look-ups answered before the world kept anything: walks.
template <class T>
std::vector<T*> walked(const World& w, bool include_inactive) {
    std::vector<T*> out;
    for (auto& r : w.roots()) r->append_components_in_children<T>(out, include_inactive);
    return out;
}

template <class T>
T* walked_first(const World& w, bool include_inactive) {
    // A root without a match gives null and the next one is tried, so the answer is the first
    // match in root order.
    for (auto& r : w.roots())
        if (T* t = r->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

// Parent before children, children by index: this order is what the list of all tagged objects is
// held to. Inactive objects are included, so callers filter them.
void walk(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i), out);
}

std::vector<Object*> every_object(const World& w) {
    std::vector<Object*> out;
    for (auto& r : w.roots()) walk(*r, out);
    return out;
}

Object* walked_tag(Object& o, const std::string& tag) {
    // An inactive object ends the search of its whole branch.
    if (!o.active_in_hierarchy()) return nullptr;
    // The object is tested before its children, so a parent wins over a child with the same tag.
    if (o.tag() == tag) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (Object* f = walked_tag(*o.child(i), tag)) return f;
    return nullptr;
}

void expect_as_walked(World& w, const std::string& what) {
    for (bool inactive : {false, true}) {
        EXPECT_EQ(w.find_components<Probe>(inactive), walked<Probe>(w, inactive)) << what << ", inactive " << inactive;
        EXPECT_EQ(w.find_components<Other>(inactive), walked<Other>(w, inactive)) << what << ", inactive " << inactive;
        EXPECT_EQ(w.find_component<Probe>(inactive), walked_first<Probe>(w, inactive)) << what;
    }
    for (const std::string tag : {"Player", "Door", "Untagged"}) {
        Object* first = nullptr;
        // When no root has the tag, the last walk leaves null here, which is then the expected
        // answer.
        for (auto& r : w.roots())
            if ((first = walked_tag(*r, tag))) break;
        EXPECT_EQ(w.find_with_tag(tag), first) << what << ", tag " << tag;
        std::vector<Object*> all;
        for (Object* o : every_object(w))
            if (o->active_in_hierarchy() && o->tag() == tag) all.push_back(o);
        EXPECT_EQ(w.find_all_with_tag(tag), all) << what << ", tag " << tag;
    }
}

TEST(KeptLists, AnswerAsAWalkWouldAfterEveryChange) {
    register_classes();
    World world;
    world.frame(1.0f / 60);
    Object* zoo = world.create_object("Zoo");
    Object* pen = world.create_object("Pen", zoo);
    Object* gate = world.create_object("Gate", zoo);
    Object* kid = world.create_object("Kid");
    Probe* p1 = pen->add_component<Probe>("p1");
    gate->add_component<Probe>("p2");
    kid->add_component<Other>();
    kid->set_tag("Player");
    gate->set_tag("Door");
    Object* shelf = world.create_unborn("Shelf");
    Object* keeper = nullptr;
    expect_as_walked(world, "the start");  // the lists are filled now

    // The steps share one world and must stay in this order: keeper is null until the third step
    // creates it, and pen and gate are not touched once destroyed. Example: kid is retagged Door,
    // then gate, also Door, moves under it, so the walk now meets kid before gate.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a component added to an earlier object", [&] { zoo->add_component<Probe>("p0"); }},
        {"a second class on the same object", [&] { zoo->add_component<Other>(); }},
        {"an object created in the middle", [&] { keeper = world.create_object("Keeper", pen); }},
        {"a component on the new object", [&] { keeper->add_component<Probe>("p3"); }},
        {"a tag given", [&] { keeper->set_tag("Player"); }},
        {"a tag changed", [&] { kid->set_tag("Door"); }},
        {"a branch switched off", [&] { pen->set_active(false); }},
        {"an object moved behind another", [&] { gate->set_parent(kid); }},
        {"a branch switched on again", [&] { pen->set_active(true); }},
        {"a component disabled", [&] { p1->set_enabled(false); }},
        {"a component removed", [&] { pen->remove_component(p1); }},
        {"the end of the frame", [&] { world.frame(1.0f / 60); }},
        {"an object still being built", [&] { shelf->add_component<Probe>("p4"), shelf->set_tag("Player"); }},
        {"the tree brought to life", [&] { world.bring_to_life(shelf); }},
        {"a copy made", [&] { world.instantiate(*zoo, kid); }},
        {"an object destroyed at the end of the frame", [&] { world.destroy(pen); }},
        {"the frame ends", [&] { world.frame(1.0f / 60); }},
        {"an object destroyed at once", [&] { world.destroy_immediate(gate); }},
        {"a root moved under another", [&] { zoo->set_parent(shelf); }},
        {"persistent roots kept, the rest gone", [&] {
             world.mark_persistent(kid);
             world.destroy_scene_objects();
         }},
    };
    for (auto& [what, change] : changes) {
        change();
        // Besides checking, this asks every look-up again, so the next change meets lists that are
        // already filled.
        expect_as_walked(world, what);
    }
}

// While a branch switches off, its components hear it before the objects
// below have: a look-up from there already misses the whole branch.
TEST(KeptLists, ABranchSwitchingOffIsMissedFromItsTopDown) {
    register_probe();
    World world;
    Object* pen = world.create_object("Pen");
    Object* cub = world.create_object("Cub", pen);
    Object* den = world.create_object("Den", cub);
    Object* outside = world.create_object("Outside");
    cub->set_tag("Player");
    den->set_tag("Player");
    outside->set_tag("Player");
    Probe* top = pen->add_component<Probe>("top");
    cub->add_component<Probe>("cub");
    den->add_component<Probe>("den");
    Probe* out = outside->add_component<Probe>("out");
    world.frame(1.0f / 60);
    // Asked while everything is active, so there is an earlier answer that could go stale. Cub
    // comes before Den, its child.
    EXPECT_EQ(world.find_with_tag("Player"), cub);

    // Both are filled only by the callback; had it not run, they would stay empty and null and
    // fail the checks below.
    std::vector<Probe*> seen;
    Object* tagged = nullptr;
    struct Listener : Component {
        std::function<void()> off;
        void on_disabled() override { off(); }
    };
    // The callback is set before anything is disabled, because calling an empty std::function
    // throws.
    pen->add_component<Listener>()->off = [&] {
        seen = world.find_components<Probe>();
        tagged = world.find_with_tag("Player");
    };
    (void)top;
    pen->set_active(false);
    EXPECT_EQ(seen, std::vector<Probe*>{out});
    EXPECT_EQ(tagged, outside);
}

}  // namespace
}  // namespace zd::test
