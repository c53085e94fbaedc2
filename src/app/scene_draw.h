#pragma once
// Turns the world's visible models into the renderer's batched instances.
#include <vector>

#include "engine/object/world.h"
#include "engine/window/mesh_renderer_gl.h"

namespace zd::app {

struct FrameStats {
    int draw_calls = 0;
    int instances = 0;
    std::size_t objects = 0;
};

// Fills instances, view and light from the active camera and light.
// Returns false when no camera is active (the screen is cleared only).
bool collect_scene(const World& world, int width, int height,
                   std::vector<gfx::DrawInstance>& instances, gfx::ViewSetup& view,
                   gfx::SceneLighting& light);

}  // namespace zd::app
