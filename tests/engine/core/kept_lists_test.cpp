// The world keeps what its look-ups by class and by tag find, until its shape
// changes: after every kind of change they must answer what a walk of the
// whole world answers, in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/probe.h"

namespace zd::test {
namespace {

class Other : public Component {};

void register_classes() {
    register_probe();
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
    for (auto& r : w.roots())
        if (T* t = r->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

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
    if (!o.active_in_hierarchy()) return nullptr;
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
    EXPECT_EQ(world.find_with_tag("Player"), cub);

    std::vector<Probe*> seen;
    Object* tagged = nullptr;
    struct Listener : Component {
        std::function<void()> off;
        void on_disabled() override { off(); }
    };
    pen->add_component<Listener>()->off = [&] {
        seen = world.find_components<Probe>();
        tagged = world.find_with_tag("Player");
    };
    (void)top;
    pen->set_active(false);
    EXPECT_EQ(seen, std::vector<Probe*>{out});
    EXPECT_EQ(tagged, outside);
}


// Component look-ups remember, per concrete class, whether and where it is
// the class asked for: the answers must stay those of dynamic_cast, for
// subclasses, for a side base at an offset, and past the classes it can keep.
struct Hearing {
    virtual ~Hearing() = default;
    int heard = 0;
};
class Base : public Component {};
class Derived : public Base {};
class Listener : public Hearing, public Component {};  // Component not at the start
template <int N>
class Numbered : public Base {};

template <class T>
void expect_cast_as_dynamic(const std::vector<Component*>& all, const std::string& what) {
    for (int round = 0; round < 3; ++round)  // the first asks, the others remember
        for (Component* c : all) {
            T* want = dynamic_cast<T*>(c);
            EXPECT_EQ(component_cast<T>(c), want) << what << ", round " << round;
            EXPECT_EQ(component_cast<const T>(static_cast<const Component*>(c)), want) << what;
        }
}

template <int... N>
void add_numbered(Object& o, std::integer_sequence<int, N...>) {
    (o.add_component<Numbered<N>>(), ...);
}

TEST(KeptLists, ComponentCastsAnswerAsDynamicCastsDo) {
    World w;
    Object* o = w.create_object("o");
    o->add_component<Other>();
    Derived* derived = o->add_component<Derived>();
    Listener* listener = o->add_component<Listener>();
    // More concrete classes than the memo keeps.
    add_numbered(*o, std::make_integer_sequence<int, 80>{});
    std::vector<Component*> all;
    for (auto& c : o->components()) all.push_back(c.get());
    expect_cast_as_dynamic<Base>(all, "Base");
    expect_cast_as_dynamic<Derived>(all, "Derived");
    expect_cast_as_dynamic<Hearing>(all, "Hearing");
    expect_cast_as_dynamic<Listener>(all, "Listener");
    expect_cast_as_dynamic<Other>(all, "Other");
    EXPECT_EQ(component_cast<Component>(all[0]), all[0]);
    EXPECT_EQ(component_cast<Base>(static_cast<Component*>(nullptr)), nullptr);
    EXPECT_EQ(o->get_component<Base>(), derived);
    EXPECT_EQ(o->get_component<Hearing>(), static_cast<Hearing*>(listener));
    EXPECT_EQ(o->get_components<Base>().size(), 81u);
    o->get_component<Hearing>()->heard = 7;
    EXPECT_EQ(listener->heard, 7);
}

// Each world finds its own services by their class, the moment they are
// added, and nothing for a class it was never given.
struct Clock : Service {};
struct Radio : Service {};
struct LoudRadio : Radio {};
TEST(KeptLists, ServicesAreFoundByClassInEachWorldOfItsOwn) {
    World a, b;
    EXPECT_EQ(a.service<Clock>(), nullptr);
    Clock& clock = a.add_service<Clock>();
    EXPECT_EQ(a.service<Clock>(), &clock);
    EXPECT_EQ(b.service<Clock>(), nullptr);
    EXPECT_EQ(a.service<Radio>(), nullptr);
    LoudRadio& loud = b.add_service<LoudRadio>();
    // By the class it was added as, not by its bases.
    EXPECT_EQ(b.service<LoudRadio>(), &loud);
    EXPECT_EQ(b.service<Radio>(), nullptr);
    Radio& radio = b.add_service<Radio>();
    EXPECT_EQ(b.service<Radio>(), &radio);
    EXPECT_EQ(a.service<Radio>(), nullptr);
    EXPECT_EQ(a.service<Clock>(), &clock);
}

}  // namespace
}  // namespace zd::test
