/*
 * Runs CrowdGenerator on the fixture's navigation mesh and checks who it spawns, where they stand
 * and how they wander. A generator copies an inactive template person into children of its own
 * object, and a CrowdWalker on each copy sends the copy's NavAgent on walks. The tests set the
 * generator's fields while its object is unborn, bring it to life, and run a frame before asking
 * for the population. World randomness decides the result, so equal seeds must give equal crowds.
 */
#include "engine/nav/crowd_generator.h"

#include <set>

#include "engine/nav/nav_agent.h"
#include "nav_fixture.h"

namespace zd::test {
namespace {

class CrowdTest : public NavWorld {
  protected:
    void SetUp() override {
        NavWorld::SetUp();
        world.trace().set_capture(true);
        walker = world.create_object("Person");
        walker->add_component<NavAgent>()->stoppingDistance = 0.2f;
        // The template is inactive so that it takes no part in the world itself; the copies made
        // from it come out active.
        walker->set_active(false);
        crowd = world.create_unborn("Crowd");
        crowd->set_position({0, 0, -10});  // the side of the wall nearest -z
        gen = crowd->add_component<CrowdGenerator>();
        gen->walker = walker;
        gen->count = 8;
        gen->areaSize = {30, 2, 14};
    }
    // Half of areaSize around the crowd's position: x from -15 to 15 and z from -17 to -3, with
    // 0.01 of slack for rounding. Height isn't checked.
    static bool in_area(vec3 p) { return std::abs(p.x) <= 15.01f && std::abs(p.z + 10) <= 7.01f; }

    Object* walker = nullptr;
    Object* crowd = nullptr;
    CrowdGenerator* gen = nullptr;
};

TEST_F(CrowdTest, FillsTheAreaOnTheMeshWhenFirstActive) {
    world.bring_to_life(crowd);
    world.frame(0.02f);
    auto people = gen->population();
    ASSERT_EQ(people.size(), 8u);
    EXPECT_EQ(world.trace().of_kind("spawn").size(), 8u);
    for (Object* p : people) {
        EXPECT_EQ(p->parent(), crowd);
        EXPECT_TRUE(p->active_in_hierarchy());
        EXPECT_TRUE(in_area(p->position())) << p->position().x << "," << p->position().z;
        NavHit hit;
        EXPECT_TRUE(mesh->sample_position(p->position(), 0.05f, hit));
        EXPECT_NE(p->get_component<CrowdWalker>(), nullptr);
    }
}

TEST_F(CrowdTest, WalkersWanderInsideTheArea) {
    world.bring_to_life(crowd);
    world.frame(0.02f);
    // Positions are copied out because the people move. The comparison at the end pairs them by
    // index, so it relies on population() keeping its order.
    std::vector<vec3> start;
    for (Object* p : gen->population()) start.push_back(p->position());
    int moved = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        world.frame(1.0f / 60);
        // 720 frames make 12 seconds; the area is checked every 30 frames, twice a second.
        if (i % 30 != 0) continue;
        for (Object* p : gen->population()) ASSERT_TRUE(in_area(p->position()));
    }
    auto people = gen->population();
    for (std::size_t i = 0; i < people.size(); ++i)
        if (flat_distance(people[i]->position(), start[i]) > 1) ++moved;
    // Not all eight are required, since a walker may be pausing or back near where it started.
    EXPECT_GE(moved, 6);
}

TEST_F(CrowdTest, RegenerateReplacesTheWholePopulationAtOnce) {
    world.bring_to_life(crowd);
    world.frame(0.02f);
    auto old_people = gen->population();
    // The raw pointers in old_people must not be followed once their objects are destroyed. The
    // refs go empty instead, and the paths are copied as strings for the same reason.
    std::vector<ObjectRef> old_refs(old_people.begin(), old_people.end());
    std::set<std::string> old_paths;
    for (Object* p : old_people) old_paths.insert(p->path());
    // Without this the first eight spawns would be counted along with the five new ones.
    world.trace().clear_captured();

    gen->count = 5;
    EXPECT_TRUE(gen->call("Regenerate"));
    world.frame(0.02f);
    auto destroyed = world.trace().of_kind("destroy");
    EXPECT_EQ(destroyed.size(), 8u);
    for (auto& ev : destroyed) EXPECT_EQ(old_paths.count(ev["path"].get<std::string>()), 1u);
    EXPECT_EQ(world.trace().of_kind("spawn").size(), 5u);
    for (auto& r : old_refs) EXPECT_TRUE(r.empty());
    EXPECT_EQ(gen->population().size(), 5u);
    EXPECT_EQ(crowd->child_count(), 5u);
    EXPECT_EQ(gen->generations(), 2);
    // The template itself is left alone.
    EXPECT_FALSE(walker->destroyed());
}

// A walker drives whichever agent its object has now: with its agent removed
// it stands, and an agent added later is sent off.
TEST_F(CrowdTest, AWalkerDrivesTheAgentItsObjectHasNow) {
    // Short, fixed pauses make a walker ask for a path well within the half second run below.
    gen->pauseMin = gen->pauseMax = 0.1f;
    world.bring_to_life(crowd);
    world.frame(0.02f);
    Object* p = gen->population().front();
    auto* old_agent = p->get_component<NavAgent>();
    run(0.5f);  // the walker has asked its agent for a walk
    ASSERT_TRUE(old_agent->has_path());

    old_agent->stop();
    old_agent->reset_path();
    p->remove_component(old_agent);
    // Makes the walker due for its next decision at once, so the three frames reach that step
    // while there is no agent to drive.
    p->get_component<CrowdWalker>()->timer = 0;
    for (int i = 0; i < 3; ++i) world.frame(1.0f / 60);
    EXPECT_EQ(p->get_component<NavAgent>(), nullptr);
    EXPECT_FALSE(p->destroyed());

    // Another agent first, where the removed one's memory may well go again.
    world.create_object("Bystander")->add_component<NavAgent>();
    auto* new_agent = p->add_component<NavAgent>();
    run(0.5f);
    EXPECT_TRUE(new_agent->has_path());
}

TEST_F(CrowdTest, SameSeedSamePeople) {
    auto positions = [](World& w, CrowdGenerator& g) {
        // The seed has to be set before this call, because placing the people draws on the world's
        // randomness. Running on for two seconds brings the wandering into the comparison too.
        w.bring_to_life(&g.object());
        for (int i = 0; i < 120; ++i) w.frame(1.0f / 60);
        std::vector<vec3> out;
        for (Object* p : g.population()) out.push_back(p->position());
        return out;
    };
    world.random().reseed(7);
    auto first = positions(world, *gen);

    World other;
    other.random().reseed(7);
    other.add_service<NavMesh>().build(small_zoo());
    Object* tmpl = other.create_object("Person");
    // This setup repeats the one in SetUp by hand. If the numbers there change, these must follow,
    // or the two crowds differ for reasons other than the seed.
    tmpl->add_component<NavAgent>()->stoppingDistance = 0.2f;
    tmpl->set_active(false);
    Object* c = other.create_unborn("Crowd");
    c->set_position({0, 0, -10});
    auto* g2 = c->add_component<CrowdGenerator>();
    g2->walker = tmpl;
    g2->count = 8;
    g2->areaSize = {30, 2, 14};
    EXPECT_EQ(positions(other, *g2), first);
}

TEST_F(CrowdTest, MissingTemplateOrMeshSpawnsNobodyAndSaysWhy) {
    // Collects errors from both worlds in this test, so the count goes from 1 to 2 when the second
    // generator fails.
    LogCapture errors(LogLevel::Error);
    gen->walker = ObjectRef();
    world.bring_to_life(crowd);
    world.frame(0.02f);
    EXPECT_TRUE(gen->population().empty());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("/Crowd"), std::string::npos);

    // This world has a template but no NavMesh, the other way round from the first half.
    World bare;
    Object* tmpl = bare.create_object("Person");
    Object* c = bare.create_unborn("Crowd");
    auto* g = c->add_component<CrowdGenerator>();
    g->walker = tmpl;
    bare.bring_to_life(c);
    bare.frame(0.02f);
    EXPECT_TRUE(g->population().empty());
    EXPECT_EQ(errors.lines.size(), 2u);
}

}  // namespace
}  // namespace zd::test
