#pragma once
// Draws primitive shapes in runs of instances, one instanced draw call a
// run, lit by one directional light with a soft ambient term. Far round
// shapes use coarser meshes; the GPU's time is measured where the driver can.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/window/instance_batch.h"
#include "engine/window/primitives.h"

namespace zd::gfx {

struct SceneLighting {
    vec3 direction = glm::normalize(vec3(-0.4f, -1.0f, -0.3f));  // the way the light travels
    vec3 colour{1.0f, 0.97f, 0.9f};
    vec3 ambient{0.45f, 0.48f, 0.55f};
};

struct ViewSetup {
    mat4 view{1};
    mat4 projection{1};
    vec4 clear_colour{0.55f, 0.78f, 0.95f, 1};
    int width = 1280, height = 720;  // framebuffer pixels
    // Distances from the eye where the haze towards clear_colour starts and is full.
    float fog_start = 60, fog_end = 1000;
};

class GlMeshRenderer {
  public:
    GlMeshRenderer() = default;
    ~GlMeshRenderer();
    GlMeshRenderer(const GlMeshRenderer&) = delete;
    GlMeshRenderer& operator=(const GlMeshRenderer&) = delete;

    bool init();  // needs a current GL 3.3 context
    // Clears the screen and draws the list's runs in their order; the kept
    // instances are sent only when their version changed. Returns the draw calls made.
    int draw(const ViewSetup& view, const SceneLighting& light, const DrawList& list);

    long triangles() const { return triangles_; }  // of the last draw
    // The GPU's time for a recent draw in milliseconds (a frame or two
    // behind), below 0 while it is not known or the driver cannot time.
    float gpu_ms() const { return gpu_ms_; }

  private:
    struct ShapeMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int index_count = 0;
    };
    void point_instances(unsigned buffer, std::size_t first);
    void begin_scene(const ViewSetup& view, const SceneLighting& light);
    void end_scene();
    void start_timer();
    void stop_timer();

    // Each shape's mesh, fine and coarse.
    std::array<std::array<ShapeMesh, 2>, static_cast<std::size_t>(Shape::Count)> meshes_{};
    unsigned program_ = 0;
    unsigned kept_vbo_ = 0, frame_vbo_ = 0;
    std::uint64_t kept_version_ = 0;
    long triangles_ = 0;
    bool timer_ = false;
    bool software_ = false;  // the rasteriser runs on the CPU
    std::array<unsigned, 4> queries_{};
    std::array<bool, 4> query_used_{};
    std::size_t next_query_ = 0;
    float gpu_ms_ = -1;
    int loc_viewproj_ = -1, loc_light_dir_ = -1, loc_light_col_ = -1, loc_ambient_ = -1;
    int loc_eye_ = -1, loc_fog_colour_ = -1, loc_fog_range_ = -1;
};

}  // namespace zd::gfx
