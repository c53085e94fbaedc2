#pragma once
// A small world with a navigation mesh: a 40 x 40 m ground with its top at
// y = 0 centred on the origin, a wall across it with gaps at both ends, and a
// 10 x 10 m island at x = 60 that nothing connects to.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/register.h"
#include "engine/trace/log.h"

namespace zd::test {

inline NavGeometry small_zoo(bool with_island = true, bool with_wall = true) {
    NavGeometry g;
    g.add_box(mat4(1), {40, 0.4f, 40}, {0, -0.2f, 0});
    if (with_island) g.add_box(mat4(1), {10, 0.4f, 10}, {60, -0.2f, 0});
    // Wall along z = 0 from x = -15 to x = 15: the way round is by the ends.
    if (with_wall) g.add_obstacle(mat4(1), {30, 3, 1}, {0, 1.5f, 0});
    return g;
}

// A fresh folder of its own under the test temp dir, removed afterwards: two
// checkouts' test runs at once must not share one.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        std::string tmpl = (std::filesystem::path(testing::TempDir()) / ("zd_nav_" + name + "_XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed for " << tmpl;
        path = tmpl;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Collects log lines of one level while alive.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    explicit LogCapture(LogLevel level) {
        id = add_log_sink([this, level](LogLevel l, std::string_view t) {
            if (l == level) lines.emplace_back(t);
        });
        set_log_echo(false);
    }
    ~LogCapture() {
        remove_log_sink(id);
        set_log_echo(true);
    }
};

class NavWorld : public testing::Test {
  protected:
    void SetUp() override {
        register_nav(Registry::global());
        mesh = &world.add_service<NavMesh>();
        ASSERT_TRUE(mesh->build(small_zoo()));
    }
    // Runs frames of dt real seconds.
    void run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) world.frame(dt);
    }
    World world;
    NavMesh* mesh = nullptr;
};

inline float flat_distance(vec3 a, vec3 b) {
    return glm::distance(vec2(a.x, a.z), vec2(b.x, b.z));
}

}  // namespace zd::test
