// Doors and drawers: the mover's slide and swing, and the finder's labels,
// keys and taps as a child walks among them.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/text_mesh.h"
#include "game/world/h004_findCam.h"
#include "game/world/h004_openAnim_S.h"
#include "game/world/h004_openDoor_S.h"
#include "ambient_fixture.h"

namespace zd::test {
namespace {

using game::h004_openAnim_S;
using game::h004_openDoor_S;
using Type = h004_openAnim_S::enumType;
using Dir = h004_openAnim_S::enumDir;

// Tests the mover on single parts and then the finder that works many of them. On a mover,
// sandAnimOpen flips the target between open and closed, while sandAnimOn lets the part move, so a
// test needs both calls to see motion. The finder's trigger box travels with the child: walking
// near tagged parts hangs numbered labels on them, and a typed digit or a tap on a label toggles
// the matching part. allDoor and keyNumbers share their indices, with label n at index n - 1.
class DoorsTest : public AmbientTest {
  public:
    // A part with a solid box (size) at pos, tagged tag.
    h004_openAnim_S* part(const std::string& name, vec3 pos, Type type, Dir dir, vec3 size = {1, 2, 0.1f},
                          const std::string& tag = "DOOR") {
        Object* o = world.create_object(name);
        o->set_tag(tag);
        o->set_position(pos);
        // The size is more than a collision shape: a drawer's travel and the place of a part's
        // label are both worked out from it.
        o->add_component<BoxCollider>()->size = size;
        auto* m = o->add_component<h004_openAnim_S>();
        m->Type = type;
        m->Direction = dir;
        return m;
    }

    // The child: a kinematic capsule far from everything, its finder a 4 x 2 x 4 box.
    void make_child() {
        child = world.create_object("Child");
        child->set_tag("Player");
        child->set_position({-20, 1, 0});
        auto* capsule = child->add_component<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.6f;
        auto* rb = child->add_component<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        Object* label = world.create_object("Label");
        label->add_component<TextMesh>();
        label->add_component<game::h004_findCam>();
        // This label is the pattern handed to the finder and stays hidden itself; those hung on
        // parts are expected to be active.
        label->set_active(false);
        Object* f = world.create_object("Finder", child);
        // The scale stretches the box to reach 2 m from the child along x and z. The part
        // positions in these tests are chosen against that reach.
        f->set_local_scale({4, 2, 4});
        f->add_component<BoxCollider>()->isTrigger = true;
        finder = f->add_component<h004_openDoor_S>();
        finder->keyNumberP = label;
    }

    // Walks the child in a straight line at 2 m/s, a step each frame.
    void walk_to(vec3 to) {
        vec3 from = child->position();
        // A step is 2 x 0.02 = 0.04 m, so 20 m takes about 500 frames. At least one step is made,
        // which avoids a division by zero when the child is already there.
        int n = std::max(1, static_cast<int>(glm::distance(from, to) / (2 * kFrame)));
        for (int i = 1; i <= n; ++i) {
            child->set_position(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
            frames(1);
        }
        // One more frame with the child at rest at its goal.
        frames(1);
    }

    // Lists the texts in index order, skipping references whose object is gone and labels already
    // marked for destruction but not yet removed.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const ObjectRef& l : finder->keyNumbers)
            if (Object* o = l.try_get(); o && !o->destroy_pending())
                out.push_back(o->get_component<TextMesh>()->text);
        return out;
    }

    Object* child = nullptr;
    h004_openDoor_S* finder = nullptr;
};

TEST_F(DoorsTest, DrawerSlidesItsDepthOverTheRangeAlongItsAxis) {
    struct Case {
        Dir dir;
        vec3 open;
    };
    // Depth 0.6 (z) and width 0.9 (x) with the default range 1.2.
    const Case cases[] = {{Dir::Left, {1, 1, 2.5f}}, {Dir::Right, {1, 1, 1.5f}}, {Dir::Middle, {1.75f, 1, 2}}};
    // Left adds 0.6 / 1.2 = 0.5 to z, giving 2.5, and Right takes it away, giving 1.5. Middle uses
    // the width instead: 0.9 / 1.2 = 0.75 is added to x, giving 1.75.
    for (const Case& c : cases) {
        auto* d = part("Drawer", {1, 1, 2}, Type::Drawer, c.dir, {0.9f, 0.3f, 0.6f}, "DRAWER");
        frames(1);
        d->sandAnimOpen();
        d->sandAnimOn(true);
        // The approach is exponential, so it gets close without a fixed end. After 200 frames at
        // 0.96 of the remaining way each, about 0.0003 of the distance is left, well inside the
        // tolerance.
        seconds(4);
        vec3 p = d->object().local_position();
        EXPECT_NEAR(p.x, c.open.x, 1e-3f) << static_cast<int>(c.dir);
        EXPECT_NEAR(p.y, c.open.y, 1e-3f);
        EXPECT_NEAR(p.z, c.open.z, 1e-3f) << static_cast<int>(c.dir);
        // No second sandAnimOn is needed, because the switch is still on from the first run.
        d->sandAnimOpen();
        seconds(4);
        EXPECT_LT(glm::distance(d->object().local_position(), vec3(1, 1, 2)), 1e-3f);
        EXPECT_TRUE(d->animOn);  // the motion never switches itself off
        world.destroy(&d->object());
        frames(1);
    }
}

TEST_F(DoorsTest, DoorSwingsToAnAbsoluteAngle) {
    struct Case {
        Dir dir;
        vec3 closed, open;  // local Euler degrees
    };
    // Each door starts turned by 30 degrees to tell absolute from relative: Left ends at 90, not
    // 120, and Right at -90, not -60. Middle turns about z and keeps the 30 it had about y.
    const Case cases[] = {
        {Dir::Left, {0, 30, 0}, {0, 90, 0}},
        {Dir::Right, {0, 30, 0}, {0, -90, 0}},
        {Dir::Middle, {0, 30, 0}, {0, 30, 90}},
    };
    for (const Case& c : cases) {
        auto* d = part("Door", {0, 0, 0}, Type::Door, c.dir);
        d->object().set_local_euler(c.closed);
        frames(1);
        d->sandAnimOpen();
        d->sandAnimOn(true);
        seconds(5);
        quat want = euler_degrees(c.open);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows an error of about half a degree.
        EXPECT_GT(std::abs(glm::dot(d->object().local_rotation(), want)), 0.99999f) << static_cast<int>(c.dir);
        world.destroy(&d->object());
        frames(1);
    }
}

TEST_F(DoorsTest, SecondToggleHeadsBackFromWhereThePartStands) {
    auto* d = part("Drawer", {0, 0, 0}, Type::Drawer, Dir::Left, {1, 1, 0.6f}, "DRAWER");
    frames(1);
    d->sandAnimOpen();
    d->sandAnimOn(true);
    // Ten frames cover 1 - 0.96^10, about a third, of the 0.5 m travel, so the drawer stands near
    // 0.17, clearly between both ends.
    frames(10);
    const float halfway = d->object().local_position().z;
    ASSERT_GT(halfway, 0.05f);
    ASSERT_LT(halfway, 0.45f);
    d->sandAnimOpen();
    frames(1);
    const float z = d->object().local_position().z;
    EXPECT_LT(z, halfway);
    // An exponential approach: the first frame back covers 2 x dt of the way.
    EXPECT_NEAR(z, halfway * (1 - 2 * kFrame), 1e-4f);
    d->sandAnimOpen();  // the first target again
    seconds(5);
    // The open target is fixed relative to the closed place, not to where the part stood when
    // toggled, so repeated toggles do not make it drift.
    EXPECT_NEAR(d->object().local_position().z, 0.5f, 1e-3f);
}

TEST_F(DoorsTest, MotionWaitsForItsSwitchAndAnUnknownTypeStopsIt) {
    auto* d = part("Drawer", {0, 0, 0}, Type::Drawer, Dir::Left, {1, 1, 0.6f}, "DRAWER");
    frames(1);
    d->sandAnimOpen();
    seconds(1);
    // The toggle alone moves nothing. The target is already open here, so the later steps would
    // show motion if an unknown type or direction let any through.
    EXPECT_EQ(d->object().local_position(), vec3(0));
    d->Type = static_cast<Type>(7);
    d->sandAnimOn(true);
    frames(1);
    EXPECT_FALSE(d->animOn);
    d->Type = Type::Drawer;
    d->Direction = static_cast<Dir>(7);
    d->sandAnimOn(true);
    seconds(1);
    EXPECT_EQ(d->object().local_position(), vec3(0));
}

TEST_F(DoorsTest, WalkingInLabelsThePartsAndWalkingAwayRemovesThem) {
    auto* a = part("DoorA", {0.5f, 1, 1}, Type::Door, Dir::Left);
    part("DrawerB", {-0.5f, 1, -1}, Type::Drawer, Dir::Left, {0.8f, 0.3f, 0.5f}, "DRAWER");
    part("Shelf", {0, 1, 1.2f}, Type::Door, Dir::Left, {1, 2, 0.1f}, "Untagged");
    make_child();
    walk_to({0, 1, 0});
    // The shelf is within reach too but lacks a matching tag, so it gets neither a label nor a
    // number.
    ASSERT_EQ(labels(), (std::vector<std::string>{"1", "2"}));
    // The flag is false while labels are out and true again once they have been removed.
    EXPECT_FALSE(finder->on);
    EXPECT_EQ(finder->allDoor[0], &a->object());
    // A label hangs on its part, at the right edge of the part's box.
    Object* label = finder->keyNumbers[0].get();
    EXPECT_EQ(label->parent(), &a->object());
    // Half of the part's width of 1 gives x = 0.5 in the part's own space.
    EXPECT_LT(glm::distance(label->local_position(), vec3(0.5f, 0, 0)), 1e-4f);
    EXPECT_TRUE(label->active_self());
    // And turns with the camera.
    quat facing = look_rotation(camera->object().forward(), camera->object().up());
    // The label takes the camera's own orientation and does not aim at its position. The dot
    // product is made absolute because both signs of a quaternion mean the same turn.
    EXPECT_GT(std::abs(glm::dot(label->rotation(), facing)), 0.9999f);

    walk_to({-20, 1, 0});
    EXPECT_TRUE(labels().empty());
    EXPECT_TRUE(finder->on);
    // The slots remain but their references are emptied, so no part can be reached through an old
    // number.
    for (const ObjectRef& d : finder->allDoor) EXPECT_TRUE(d.empty());
}

TEST_F(DoorsTest, StandingChildNeitherBuildsNorRemovesLabels) {
    part("DoorA", {0.5f, 1, 1}, Type::Door, Dir::Left);
    make_child();
    walk_to({0, 1, 0});
    seconds(1);
    ASSERT_EQ(labels(), (std::vector<std::string>{"1"}));
    // A new part in reach is not labelled while the child stands still...
    part("DoorB", {-0.5f, 1, -1}, Type::Door, Dir::Left);
    seconds(1);
    EXPECT_EQ(labels().size(), 1u);
    // ...but is as soon as it walks.
    walk_to({0.4f, 1, 0});
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2"}));
    // Parts gone from reach do not end the labels while it stands.
    seconds(1);
    // Moved far outside the finder's box; the labels go along as children of their parts and are
    // not taken down.
    for (const ObjectRef& d : finder->allDoor) d.get()->set_position({40, 1, 40});
    seconds(1);
    EXPECT_EQ(labels().size(), 2u);
}

// Twelve drawers in a ring around the child, labelled 1 to 12 in creation order.
class TwelveTest : public DoorsTest {
  public:
    void SetUp() override {
        for (int i = 0; i < 12; ++i) {
            // The drawers are 30 degrees apart at 1.2 m, inside the finder's 2 m reach, so the
            // child gets twelve labels without walking round.
            float a = 6.2831853f * static_cast<float>(i) / 12;
            parts.push_back(part("Drawer" + std::to_string(i), {1.2f * std::cos(a), 1, 1.2f * std::sin(a)},
                                 Type::Drawer, Dir::Left, {0.3f, 0.3f, 0.3f}, "DRAWER"));
        }
        make_child();
        walk_to({0, 1, 0});
        ASSERT_EQ(labels().size(), 12u);
        seconds(0.5f);
    }
    // Returns label numbers, not indices: a part at index 4 is reported as 5.
    std::vector<int> opened() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < finder->allDoor.size(); ++i)
            if (finder->allDoor[i].get()->get_component<h004_openAnim_S>()->open) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
    std::vector<h004_openAnim_S*> parts;
};

TEST_F(TwelveTest, DigitsReachLabelsOneToNineAndWithFire2TenToNineteen) {
    struct Case {
        const char* typed;
        bool fire2;
        std::vector<int> opened;  // labels
        int out_of_range;
    };
    // Without Fire2 a digit is the label itself; with it the label is 10 plus the digit, so "0"
    // gives 10 and "2" gives 12. "3" asks for 13, which twelve parts do not have, and is logged as
    // out of range.
    const Case cases[] = {
        {"1", false, {1}, 0},       // not 10, 11 or 12
        {"9", false, {9}, 0},
        {"0", false, {}, 0},
        {"1", true, {11}, 2},       // indices 10 and 11 answer to "1" too
        {"0", true, {10}, 0},
        {"2", true, {12}, 0},
        {"3", true, {}, 1},
        {"x", false, {}, 0},
        {"25", false, {2}, 0},      // only the first character counts
    };
    for (const Case& c : cases) {
        // Every part is closed by hand and the captured log is emptied, so each case counts just
        // its own toggles and messages.
        for (h004_openAnim_S* p : parts) p->open = false;
        world.trace().clear_captured();
        input->set_button("Fire2", c.fire2);
        input->type_text(c.typed);
        frames(1);
        // Released after the frame that read it, so the button does not carry over into the next
        // case.
        input->set_button("Fire2", false);
        EXPECT_EQ(opened(), c.opened) << c.typed << (c.fire2 ? " with Fire2" : "");
        EXPECT_EQ(logged("Out of range"), c.out_of_range) << c.typed;
    }
}

TEST_F(TwelveTest, TappingALabelTogglesItsPartOnly) {
    Object* label = finder->keyNumbers[4].get();
    // Finds where the label's text lands on the screen through this camera, so the click hits what
    // a user would see.
    auto place = place_text(*label->get_component<TextMesh>(), *camera, screen->width, screen->height);
    ASSERT_TRUE(place);
    click(place->centre);
    EXPECT_EQ(opened(), (std::vector<int>{5}));
    // A tap does both halves of the job: it toggles the target and switches the motion on. Index 4
    // is the right part because labels follow creation order.
    EXPECT_TRUE(parts[4]->animOn);
    click({5, 5});  // nothing there
    EXPECT_EQ(opened(), (std::vector<int>{5}));
}

}  // namespace
}  // namespace zd::test
