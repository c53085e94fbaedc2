/*
 * Registers the render components by name and turns sprite, material and model JSON into assets.
 * Each parser fills a fresh asset, and at the first failed check it sets error and returns
 * nullptr, so no half-read asset leaves it. A material gets its texture through the asset context,
 * which can start another parse inside its own.
 */
#include "engine/render/register.h"

#include "engine/render/sprite_renderer.h"

#include <string>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_asset.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/asset_json.h"

namespace zd {

namespace {

using nlohmann::json;

// Larger pictures are a broken file, not a sprite.
constexpr int kMaxSpriteSide = 4096;
// Both limits are tested before the array is walked, so an oversized file is refused without
// copying its entries.
constexpr std::size_t kMaxModelParts = 4096;
constexpr std::size_t kMaxModelVertices = 65536;

// Tries the values from 0 to Plane, so Plane must stay last in PrimitiveShape for a new shape to
// be found. out is untouched when no name matches.
bool shape_from_name(const std::string& s, PrimitiveShape& out) {
    for (int i = 0; i <= static_cast<int>(PrimitiveShape::Plane); ++i)
        if (s == primitive_shape_name(static_cast<PrimitiveShape>(i))) {
            out = static_cast<PrimitiveShape>(i);
            return true;
        }
    return false;
}

std::shared_ptr<Asset> parse_sprite(const json& j, AssetContext&, std::string& error) {
    auto s = std::make_shared<SpriteAsset>();
    std::string shape = "solid", icon;
    std::string direction = "horizontal";
    // The checks are chained with ||, so reading stops at the first failure and error describes
    // that one.
    if (!check_keys(j, {"kind", "width", "height", "shape", "icon", "colour", "colour2", "background", "radius",
                        "disc", "direction", "stripe_width", "stripe_angle"},
                    error) ||
        !get_int(j, "width", s->width, error) || !get_int(j, "height", s->height, error) ||
        !get_string(j, "shape", shape, error) || !get_string(j, "icon", icon, error) ||
        !get_colour(j, "colour", s->colour, error) || !get_colour(j, "colour2", s->colour2, error) ||
        !get_colour(j, "background", s->background, error) || !get_float(j, "radius", s->radius, error) ||
        !get_bool(j, "disc", s->disc, error) || !get_string(j, "direction", direction, error) ||
        !get_float(j, "stripe_width", s->stripe_width, error) ||
        !get_float(j, "stripe_angle", s->stripe_angle, error))
        return nullptr;
    // Bounds the buffer that pixels() allocates later: 4096 x 4096 x 4 bytes is 64 MiB at most.
    if (s->width < 1 || s->height < 1 || s->width > kMaxSpriteSide || s->height > kMaxSpriteSide) {
        error = "width and height must be 1 to " + std::to_string(kMaxSpriteSide);
        return nullptr;
    }
    if (!sprite_shape_from_name(shape, s->shape)) {
        error = "unknown shape '" + shape + "' (solid, rounded_rect, circle, icon, gradient, stripes)";
        return nullptr;
    }
    // The icon name is looked up just for the icon shape; with another shape an unknown name
    // passes unnoticed. The direction below is checked whatever the shape.
    if (s->shape == SpriteShape::Icon && !sprite_icon_from_name(icon, s->icon)) {
        error = "unknown icon '" + icon + "' (" + sprite_icon_names() + ")";
        return nullptr;
    }
    if (direction != "horizontal" && direction != "vertical") {
        error = "direction is horizontal or vertical";
        return nullptr;
    }
    s->vertical = direction == "vertical";
    return s;
}

std::shared_ptr<Asset> parse_material(const json& j, AssetContext& ctx, std::string& error) {
    auto m = std::make_shared<MaterialAsset>();
    if (!check_keys(j, {"kind", "colour", "texture", "unlit"}, error) || !get_colour(j, "colour", m->colour, error) ||
        !get_bool(j, "unlit", m->unlit, error))
        return nullptr;
    // An absent or null texture leaves the material with its colour alone; one that is given but
    // does not load fails the whole material.
    if (auto t = j.find("texture"); t != j.end() && !t->is_null()) {
        std::string e;
        m->texture = ctx.load<SpriteAsset>(*t, e);
        if (!m->texture) {
            error = "texture: " + e;
            return nullptr;
        }
    }
    return m;
}

std::shared_ptr<Asset> parse_model(const json& j, AssetContext&, std::string& error) {
    auto m = std::make_shared<ModelAsset>();
    if (!check_keys(j, {"kind", "parts", "vertices"}, error)) return nullptr;
    if (auto verts = j.find("vertices"); verts != j.end()) {
        if (!verts->is_array() || verts->size() > kMaxModelVertices) {
            error = "vertices: an array of at most " + std::to_string(kMaxModelVertices) + " [x, y, z] points";
            return nullptr;
        }
        for (std::size_t i = 0; i < verts->size(); ++i) {
            const json& v = (*verts)[i];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                error = "vertices[" + std::to_string(i) + "]: expected [x, y, z]";
                return nullptr;
            }
            m->vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        }
    }
    auto parts = j.find("parts");
    // Applies only when the "parts" key is absent: vertices alongside an empty parts array still
    // fail the next check.
    if (parts == j.end() && !m->vertices.empty()) return m;  // a line of points only
    if (parts == j.end() || !parts->is_array() || parts->empty()) {
        error = "a model needs a \"parts\" array of primitives";
        return nullptr;
    }
    if (parts->size() > kMaxModelParts) {
        error = "a model has at most " + std::to_string(kMaxModelParts) + " parts";
        return nullptr;
    }
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const json& pj = (*parts)[i];
        ModelPart p;
        std::string shape, e;
        // Errors go to a local string first, so that the part's index can be put in front, as in
        // "parts[2]: ...".
        if (!check_keys(pj, {"shape", "position", "rotation", "scale", "colour", "material"}, e) ||
            !get_string(pj, "shape", shape, e) || !get_vec3(pj, "position", p.position, e) ||
            !get_rotation(pj, "rotation", p.rotation, e) || !get_scale(pj, "scale", p.scale, e) ||
            !get_colour(pj, "colour", p.colour, e) || !get_int(pj, "material", p.material, e)) {
            error = "parts[" + std::to_string(i) + "]: " + e;
            return nullptr;
        }
        if (!shape_from_name(shape, p.shape)) {
            error = "parts[" + std::to_string(i) + "]: unknown shape '" + shape +
                    "' (box, sphere, cylinder, capsule, cone, plane)";
            return nullptr;
        }
        // The material index is stored as read, since the list it points into belongs to the
        // MeshRenderer that shows the model; material_for returns nullptr for an index outside
        // that list.
        m->parts.push_back(p);
    }
    return m;
}

}  // namespace

void register_render_assets() {
    register_asset_kind(SpriteAsset::kKind, parse_sprite);
    register_asset_kind(MaterialAsset::kKind, parse_material);
    register_asset_kind(ModelAsset::kKind, parse_model);
}

// Registers the asset kinds too, so a caller needs no second call to register_render_assets. It
// has to run before assets of these kinds are loaded, because AssetDatabase::parse refuses a kind
// it cannot find.
void register_render(Registry& registry) {
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<SpriteRenderer>("SpriteRenderer");
    registry.add<TextMesh>("TextMesh");
    register_render_assets();
}

}  // namespace zd
