#pragma once
// Draws primitive shapes in batches: one instanced draw call per shape per
// frame, whatever the number of objects, lit by one directional light with a
// soft ambient term.
#include <array>
#include <vector>

#include "engine/object/math.h"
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
    // Batches the instances (build_batches) and draws them. Returns the draw calls made.
    int draw(const ViewSetup& view, const SceneLighting& light,
             std::vector<DrawInstance>& instances);

  private:
    struct ShapeMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int index_count = 0;
    };
    std::array<ShapeMesh, static_cast<std::size_t>(Shape::Count)> meshes_{};
    unsigned program_ = 0;
    unsigned instance_vbo_ = 0;
    int loc_viewproj_ = -1, loc_light_dir_ = -1, loc_light_col_ = -1, loc_ambient_ = -1;
    int loc_eye_ = -1, loc_fog_colour_ = -1, loc_fog_range_ = -1;
    std::vector<float> staging_;
    std::vector<DrawBatch> batches_;
};

}  // namespace zd::gfx
