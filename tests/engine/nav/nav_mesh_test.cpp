#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/nav_bake.h"
#include "nav_fixture.h"

namespace zd::test {
namespace {

using NavMeshTest = NavWorld;

TEST_F(NavMeshTest, PathStatusByWhereTheTargetLies) {
    const vec3 start{-10, 0, -10};
    struct Case {
        const char* what;
        vec3 target;
        NavPathStatus want;
    } cases[] = {
        {"same side of the wall", {10, 0, -10}, NavPathStatus::Complete},
        {"behind the wall, round its end", {0, 0, 10}, NavPathStatus::Complete},
        {"a little above the ground snaps down", {5, 1.2f, -5}, NavPathStatus::Complete},
        {"on the separate island", {60, 0, 0}, NavPathStatus::Partial},
        {"high in the air over the ground", {5, 8, -5}, NavPathStatus::Invalid},
        {"far away from any mesh", {300, 0, 300}, NavPathStatus::Invalid},
        {"deep below the ground", {0, -9, -10}, NavPathStatus::Invalid},
        {"not a number", {std::nanf(""), 0, 0}, NavPathStatus::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NavPath p;
        EXPECT_EQ(mesh->find_path(start, c.target, p), c.want);
        EXPECT_EQ(p.status, c.want);
        if (c.want == NavPathStatus::Invalid) {
            EXPECT_TRUE(p.corners.empty());
            continue;
        }
        ASSERT_GE(p.corners.size(), 2u);
        EXPECT_LT(flat_distance(p.corners.front(), start), 0.01f);
        if (c.want == NavPathStatus::Complete) {
            EXPECT_LT(flat_distance(p.corners.back(), c.target), 0.01f);
        }
        // A partial path ends on the ground it started on, at its edge nearest the island.
        if (c.want == NavPathStatus::Partial) {
            EXPECT_LT(p.corners.back().x, 20.1f);
            EXPECT_GT(p.corners.back().x, 18.5f);
        }
    }
}

// Paths asked for again, and again after the mesh was built anew from other
// ground, are those a mesh fresh from that ground gives.
TEST_F(NavMeshTest, PathsAskedAgainFollowARebuiltMesh) {
    const vec3 start{-10, 0, -10};
    const vec3 targets[] = {{60, 0, 0}, {0, 0, 10}, {10, 0, -10}, {5, 8, -5}};
    const struct {
        const char* what;
        NavGeometry ground;
    } builds[] = {
        {"as first built", small_zoo()},
        {"without the island", small_zoo(false)},
        {"without the wall", small_zoo(true, false)},
        {"as first built again", small_zoo()},
    };
    for (const auto& b : builds) {
        SCOPED_TRACE(b.what);
        // Answers kept by callers go with the version.
        const std::uint64_t before = mesh->version();
        ASSERT_TRUE(mesh->build(b.ground));
        EXPECT_NE(mesh->version(), before);
        NavMesh fresh;
        ASSERT_TRUE(fresh.build(b.ground));
        for (int round = 0; round < 2; ++round)
            for (vec3 t : targets) {
                NavPath got, want;
                EXPECT_EQ(mesh->find_path(start, t, got), fresh.find_path(start, t, want)) << t.x << "," << t.z;
                EXPECT_EQ(got.corners, want.corners) << t.x << "," << t.z;
            }
    }
}

TEST_F(NavMeshTest, ObstacleCarvesTheGround) {
    // Straight across the wall is 20 m; round its end is much longer.
    NavPath p;
    ASSERT_EQ(mesh->find_path({0, 0, -10}, {0, 0, 10}, p), NavPathStatus::Complete);
    EXPECT_GT(p.length(), 30.0f);
    for (vec3 c : p.corners)
        EXPECT_TRUE(std::abs(c.x) > 15.0f || std::abs(c.z) > 0.5f) << c.x << "," << c.z;

    NavHit hit;
    ASSERT_TRUE(mesh->raycast({0, 0, -10}, {0, 0, 10}, hit));
    EXPECT_TRUE(hit.hit);
    // Stopped by the wall less its agent radius margin.
    EXPECT_NEAR(hit.position.z, -1.0f, 0.45f);
    ASSERT_TRUE(mesh->raycast({-10, 0, -10}, {10, 0, -10}, hit));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 10, 0.01f);

    // A point inside the wall moves out to walkable ground.
    ASSERT_TRUE(mesh->sample_position({0, 0, 0.2f}, 2.0f, hit));
    EXPECT_GE(std::abs(hit.position.z), 0.9f);
    EXPECT_FALSE(mesh->sample_position({0, 0, 0.2f}, 0.5f, hit));
}

// A room split by a wall thinner than a cell, wherever it stands against the
// cells and however it is turned: no path leads through it. Before, a wall
// between two rows of cell centres left no mark on the mesh.
TEST(NavBake, AWallThinnerThanACellSplitsTheGround) {
    const NavBakeSettings s;
    struct Case {
        float thickness, x, turn;  // metres, metres off the middle, degrees
    } cases[] = {
        // The floor's cells have their centres at x = 0.05 + 0.3 k: these
        // walls stand between two of them.
        {0.2f, 0.2f, 0},
        {0.1f, 0.2f, 0},
        {0.05f, 0, 0},
        {0.2f, -0.1f, 0},
        // Over a centre, and turned.
        {0.2f, 0, 0},
        {0.1f, 0.05f, 0},
        {0.2f, 0, 30},
        {0.2f, 0.1f, 45},
        {0.15f, 0.2f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.thickness) + " m thick at x " + std::to_string(c.x) +
                     ", turned " + std::to_string(c.turn));
        NavGeometry g;
        g.add_box(mat4(1), {20, 0.4f, 20}, {0, -0.2f, 0});
        // Long enough to cut the floor from side to side at any of these turns.
        mat4 m = glm::translate(mat4(1), vec3(c.x, 0, 0)) *
                 glm::rotate(mat4(1), glm::radians(c.turn), vec3(0, 1, 0));
        g.add_obstacle(m, {c.thickness, 2.4f, 60}, {0, 1.2f, 0});
        NavMesh mesh;
        ASSERT_TRUE(mesh.build(g, s));
        NavPath p;
        EXPECT_NE(mesh.find_path({-7, 0, 0}, {7, 0, 0}, p), NavPathStatus::Complete);
        // Each side stays walkable.
        EXPECT_EQ(mesh.find_path({-7, 0, -3}, {-7, 0, 3}, p), NavPathStatus::Complete);
        EXPECT_EQ(mesh.find_path({7, 0, -3}, {7, 0, 3}, p), NavPathStatus::Complete);
    }
    // A wall a cell thick or more carves no wider than before: the ground
    // beside a 1 m wall starts within a cell and the agent's radius of it.
    NavGeometry g;
    g.add_box(mat4(1), {20, 0.4f, 20}, {0, -0.2f, 0});
    g.add_obstacle(mat4(1), {1, 2.4f, 60}, {0, 1.2f, 0});
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(g, s));
    NavHit hit;
    ASSERT_TRUE(mesh.raycast({-7, 0, 0}, {7, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_GT(hit.position.x, -0.5f - s.agent_radius - 2 * s.cell_size);
}

TEST(NavBake, CacheHitSkipsRecast) {
    TempDir dir("cache");
    const NavGeometry g = small_zoo();
    NavBakeSettings s;
    NavPath baked_path;
    {
        NavMesh first;
        const auto before = nav_bake_count();
        ASSERT_TRUE(first.build(g, s, dir.path));
        EXPECT_EQ(nav_bake_count(), before + 1);
        EXPECT_FALSE(first.loaded_from_cache());
        EXPECT_TRUE(std::filesystem::exists(NavMesh::cache_file(dir.path, g, s)));
        first.find_path({-10, 0, -10}, {0, 0, 10}, baked_path);
    }
    NavMesh second;
    const auto before = nav_bake_count();
    ASSERT_TRUE(second.build(g, s, dir.path));
    EXPECT_EQ(nav_bake_count(), before);
    EXPECT_TRUE(second.loaded_from_cache());
    NavPath cached_path;
    ASSERT_EQ(second.find_path({-10, 0, -10}, {0, 0, 10}, cached_path), NavPathStatus::Complete);
    EXPECT_EQ(cached_path.corners, baked_path.corners);

    // Other input, or other settings, is another bake with its own file.
    NavBakeSettings wider = s;
    wider.agent_radius = 1.0f;
    NavMesh third;
    ASSERT_TRUE(third.build(g, wider, dir.path));
    EXPECT_FALSE(third.loaded_from_cache());
    ASSERT_TRUE(third.build(small_zoo(false), s, dir.path));
    EXPECT_FALSE(third.loaded_from_cache());
    EXPECT_EQ(nav_bake_count(), before + 2);
    EXPECT_NE(NavMesh::cache_file(dir.path, g, s), NavMesh::cache_file(dir.path, g, wider));
}

// A cache entry that is no file (a FIFO nobody writes to, a folder) is a
// miss: the mesh is baked, nothing waits for a writer.
TEST(NavBake, ACacheEntryThatIsNoFileIsAMiss) {
    for (bool fifo : {true, false}) {
        TempDir dir("odd-cache");
        const NavGeometry g = small_zoo();
        NavBakeSettings s;
        std::filesystem::path entry = NavMesh::cache_file(dir.path, g, s);
        std::filesystem::create_directories(entry.parent_path());
        if (fifo)
            ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(entry);
        NavMesh mesh;
        ASSERT_TRUE(mesh.build(g, s, dir.path));
        EXPECT_FALSE(mesh.loaded_from_cache());
    }
}

// The content's own bakes are read, never written: a bake of other input goes
// to the cache folder, and the shipped folder keeps exactly what it had.
TEST(NavBake, ShippedBakesAreReadAndNewBakesGoToTheCacheFolder) {
    TempDir shipped("shipped"), cache("writable");
    const NavGeometry g = small_zoo();
    NavBakeSettings s;
    {
        NavMesh maker;
        ASSERT_TRUE(maker.build(g, s, shipped.path));
    }
    NavMesh mesh;
    mesh.set_shipped_dir(shipped.path);
    const auto before = nav_bake_count();
    ASSERT_TRUE(mesh.build(g, s, cache.path));
    EXPECT_TRUE(mesh.loaded_from_cache());
    EXPECT_EQ(nav_bake_count(), before);
    EXPECT_TRUE(std::filesystem::is_empty(cache.path)) << "a shipped bake was copied into the cache";

    ASSERT_TRUE(mesh.build(small_zoo(false), s, cache.path));
    EXPECT_FALSE(mesh.loaded_from_cache());
    EXPECT_TRUE(std::filesystem::exists(NavMesh::cache_file(cache.path, small_zoo(false), s)));
    EXPECT_FALSE(std::filesystem::exists(NavMesh::cache_file(shipped.path, small_zoo(false), s)));
}

TEST(NavBake, DamagedCacheIsBakedAgainAndRewritten) {
    TempDir dir("damaged");
    const NavGeometry g = small_zoo();
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(g, {}, dir.path));
    const auto file = NavMesh::cache_file(dir.path, g, {});
    const auto good_size = std::filesystem::file_size(file);

    const std::vector<std::string> damages = {"", "garbage", std::string(good_size, 'x')};
    for (const auto& content : damages) {
        SCOPED_TRACE(content.size());
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << content; }
        LogCapture warn(LogLevel::Warning);
        NavMesh again;
        ASSERT_TRUE(again.build(g, {}, dir.path));
        EXPECT_FALSE(again.loaded_from_cache());
        EXPECT_FALSE(warn.lines.empty());
        EXPECT_EQ(std::filesystem::file_size(file), good_size);
        NavMesh third;
        ASSERT_TRUE(third.build(g, {}, dir.path));
        EXPECT_TRUE(third.loaded_from_cache());
    }

    // A payload bit flipped behind an intact header is caught too.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[bytes.size() / 2] ^= 0x10;
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
    NavMesh flipped;
    ASSERT_TRUE(flipped.build(g, {}, dir.path));
    EXPECT_FALSE(flipped.loaded_from_cache());
}

TEST(NavBake, NothingWalkableFailsAndKeepsTheOldMesh) {
    LogCapture errors(LogLevel::Error);
    NavMesh mesh;
    EXPECT_FALSE(mesh.build(NavGeometry{}));
    EXPECT_FALSE(mesh.ready());
    NavPath p;
    EXPECT_EQ(mesh.find_path({0, 0, 0}, {1, 0, 1}, p), NavPathStatus::Invalid);
    NavHit hit;
    EXPECT_FALSE(mesh.sample_position({0, 0, 0}, 5, hit));
    EXPECT_FALSE(mesh.raycast({0, 0, 0}, {1, 0, 0}, hit));

    ASSERT_TRUE(mesh.build(small_zoo()));
    // A wall standing on its side is too steep to walk on.
    NavGeometry steep;
    steep.add_box(mat4(1), {0.2f, 10, 10});
    EXPECT_FALSE(mesh.build(steep));
    EXPECT_TRUE(mesh.ready());
    EXPECT_EQ(mesh.find_path({-10, 0, -10}, {10, 0, -10}, p), NavPathStatus::Complete);
    EXPECT_EQ(errors.lines.size(), 2u);
}

TEST_F(NavMeshTest, BuildsFromSurfacesInTheWorld) {
    Object* ground = world.create_object("Ground");
    auto* g = ground->add_component<NavSurface>();
    g->size = {20, 1, 20};
    g->center = {0, -0.5f, 0};
    ground->set_position({100, 5, 0});
    // An obstacle turned 90 degrees: its long side now runs along z.
    Object* rock = world.create_object("Rock", ground);
    auto* r = rock->add_component<NavSurface>();
    r->obstacle = true;
    r->size = {16, 3, 1};
    rock->set_local_euler({0, 90, 0});
    // A disabled surface adds nothing.
    Object* off = world.create_object("Off");
    off->add_component<NavSurface>()->set_enabled(false);

    NavMesh built;
    ASSERT_TRUE(built.build_from_world(world));
    NavPath p;
    // The ground top is at y = 5 in the world.
    ASSERT_EQ(built.find_path({95, 5, 0}, {105, 5, 0}, p), NavPathStatus::Complete);
    EXPECT_NEAR(p.corners.back().y, 5.0f, 0.3f);
    EXPECT_GT(p.length(), 16.0f);  // round the rock, not through it
    EXPECT_EQ(built.find_path({0, 0, 0}, {105, 5, 0}, p), NavPathStatus::Invalid);
}

}  // namespace
}  // namespace zd::test

namespace zd::test {
namespace {

// A scene's surfaces appear and go as scenes load; the mesh follows them.
TEST(NavAutoBuild, FollowsTheSurfacesOfTheWorld) {
    register_nav(Registry::global());
    TempDir dir("auto");
    LogCapture errors(LogLevel::Error);
    auto load_scene = [](World& w) {
        Object* root = w.create_unborn("Scene");
        auto* ground = root->add_component<NavSurface>();
        ground->size = {40, 0.4f, 40};
        ground->center = {0, -0.2f, 0};
        Object* wall = w.create_unborn("Wall", root);
        wall->set_position({0, 1.5f, 0});
        auto* ws = wall->add_component<NavSurface>();
        ws->obstacle = true;
        ws->size = {30, 3, 1};
        ws->center = vec3(0);
        w.bring_to_life(root);
        return root;
    };

    const auto bakes = nav_bake_count();
    World world;
    auto& mesh = world.add_service<NavMesh>();
    mesh.set_cache_dir(dir.path);
    EXPECT_FALSE(mesh.ready());
    Object* scene = load_scene(world);
    // Usable at once, before any frame: an agent's query brings it up to date.
    mesh.update(world);
    ASSERT_TRUE(mesh.ready());
    EXPECT_FALSE(mesh.loaded_from_cache());
    NavPath p;
    EXPECT_EQ(mesh.find_path({-10, 0, -10}, {0, 0, 10}, p), NavPathStatus::Complete);
    EXPECT_GT(p.length(), 30.0f);
    world.frame(0.02f);
    EXPECT_EQ(nav_bake_count(), bakes + 1);

    // Leaving the scene leaves no mesh, and says nothing about it.
    world.destroy(scene);
    world.frame(0.02f);
    world.frame(0.02f);
    EXPECT_FALSE(mesh.ready());

    // The same scene again comes from the cache.
    load_scene(world);
    world.frame(0.02f);
    EXPECT_TRUE(mesh.ready());
    EXPECT_TRUE(mesh.loaded_from_cache());
    EXPECT_EQ(nav_bake_count(), bakes + 1);
    EXPECT_TRUE(errors.lines.empty());

    // Geometry given by hand is kept whatever the world holds.
    mesh.build(small_zoo());
    world.create_object("Extra")->add_component<NavSurface>();
    world.frame(0.02f);
    EXPECT_EQ(mesh.find_path({-10, 0, -10}, {60, 0, 0}, p), NavPathStatus::Partial);
}

}  // namespace
}  // namespace zd::test
