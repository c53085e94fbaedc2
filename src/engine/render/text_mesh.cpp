/*
 * Projects world points to screen pixels through the camera, and sizes a text's badge from the
 * scale found at its object's position. Nothing is kept between calls.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zd {

std::optional<ScreenPlace> world_to_screen(const Camera& cam, vec3 point, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    mat4 proj = cam.projection_matrix(static_cast<float>(width) / static_cast<float>(height));
    vec4 clip = proj * cam.view_matrix() * vec4(point, 1);
    if (clip.w <= cam.near) return std::nullopt;
    vec2 ndc = vec2(clip) / clip.w;
    ScreenPlace p;
    // Clip space has y up and the screen has y down, hence 1 - ndc.y: on 800 x 600, ndc (0, 1)
    // lands at (400, 0).
    p.at = {(ndc.x + 1) * 0.5f * static_cast<float>(width), (1 - ndc.y) * 0.5f * static_cast<float>(height)};
    p.pixels_per_metre = proj[1][1] / clip.w * 0.5f * static_cast<float>(height);
    return p;
}

std::optional<TextPlace> place_text(const TextMesh& t, const Camera& cam, int width, int height) {
    auto p = world_to_screen(cam, t.object().position(), width, height);
    if (!p) return std::nullopt;
    TextPlace out;
    out.centre = p->at;
    out.height = std::max(0.0f, t.characterSize) * p->pixels_per_metre;
    float chars = static_cast<float>(std::max<std::size_t>(t.text.size(), 1));
    // One character gives max(1.3, 1.1) = 1.3 line heights, three give 2.3.
    out.width = out.height * std::max(1.3f, 0.6f * chars + 0.5f);
    return out;
}

}  // namespace zd
