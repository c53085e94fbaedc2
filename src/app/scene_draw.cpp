#include "app/scene_draw.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/model_asset.h"
#include "engine/render/sprite_renderer.h"

namespace zd::app {

bool collect_scene(const World& world, int width, int height,
                   std::vector<gfx::DrawInstance>& instances, gfx::ViewSetup& view,
                   gfx::SceneLighting& light) {
    instances.clear();
    view.width = width;
    view.height = height;
    Camera* cam = active_camera(world);
    if (!cam) return false;
    float aspect =
        height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    view.view = cam->view_matrix();
    view.projection = cam->projection_matrix(aspect);
    view.clear_colour = {cam->clear_colour.r, cam->clear_colour.g, cam->clear_colour.b, 1};
    // The haze is full by the camera's far plane at the latest, so nothing pops
    // out of a clear sky, and softens the far edge of the ground before that.
    view.fog_end = std::clamp(cam->far, 1.0f, 250.0f);
    view.fog_start = std::min(40.0f, view.fog_end * 0.25f);
    if (Light* l = active_light(world)) {
        light.direction = l->direction();
        light.colour = vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
        light.ambient = vec3(l->ambient.r, l->ambient.g, l->ambient.b);
    }
    for (MeshRenderer* r : world.find_components<MeshRenderer>()) {
        if (!r->visible()) continue;
        mat4 m = r->object().world_matrix();
        for (const ModelPart& part : r->model->parts) {
            gfx::DrawInstance d;
            d.shape = static_cast<gfx::Shape>(part.shape);
            d.model = m * part.matrix();
            vec4 c(part.colour.r, part.colour.g, part.colour.b, part.colour.a);
            if (const MaterialAsset* mat = r->material_for(part)) {
                c *= vec4(mat->colour.r, mat->colour.g, mat->colour.b, mat->colour.a);
                d.unlit = mat->unlit ? 1.0f : 0.0f;
            }
            d.colour = c;
            instances.push_back(d);
        }
    }
    // Flat sprites (guide trails): a unit plane in the object's XZ plane, in the
    // sprite's fill colour times the tint, unlit so that trails read clearly.
    for (SpriteRenderer* s : world.find_components<SpriteRenderer>()) {
        if (!s->active_and_enabled() || s->color.a <= 0) continue;
        gfx::DrawInstance d;
        d.shape = gfx::Shape::Plane;
        d.model = s->object().world_matrix();
        if (s->sprite && s->sprite->shape == SpriteShape::Circle) {
            // A round sprite is a thin disc of the plane's size, not a square.
            d.shape = gfx::Shape::Cylinder;
            d.model = glm::scale(d.model, vec3(1, 0.02f, 1));
        }
        Colour fill = s->sprite ? s->sprite->colour : Colour{};
        d.colour = vec4(fill.r * s->color.r, fill.g * s->color.g, fill.b * s->color.b, fill.a * s->color.a);
        d.unlit = 1;
        instances.push_back(d);
    }
    return true;
}

}  // namespace zd::app
