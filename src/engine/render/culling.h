#pragma once
// What the renderer needs to leave out what the camera cannot see: the
// camera's frustum as six planes, bounding spheres of models, and the fade of
// small props with distance. No GL here: tests and benchmarks use it headless.
#include <array>

#include "engine/core/math.h"

namespace zd {

struct ModelAsset;

struct Bounds {
    vec3 lo{0}, hi{0};
    bool empty = true;

    void add(vec3 p);
    vec3 centre() const { return (lo + hi) * 0.5f; }
    float radius() const { return glm::length(hi - lo) * 0.5f; }
};

// The box round every part of a model, in model space (empty for no parts).
Bounds model_bounds(const ModelAsset& model);

struct Sphere {
    vec3 centre{0};
    float radius = 0;
};

// The sphere round a model-space box once placed by a world matrix: the
// radius grows with the matrix's largest axis scale, so it always holds the box.
Sphere world_sphere(const mat4& world, const Bounds& local);

class Frustum {
  public:
    // The planes of a view-projection matrix (clip space z from -w to w, as
    // perspectiveLH gives), normalised so that distances are in metres.
    explicit Frustum(const mat4& view_projection);
    Frustum() = default;

    enum class Side { Outside, Crossing, Inside };
    // Outside when the sphere lies wholly beyond one plane; a sphere near a
    // corner may be called Crossing though it misses the frustum (never the
    // other way round, so nothing seen is left out).
    Side sphere(const Sphere& s) const;
    Side box(vec3 lo, vec3 hi) const;
    bool sees(const Sphere& s) const { return sphere(s) != Side::Outside; }

  private:
    std::array<vec4, 6> planes_{};  // xyz inwards normal, w offset: inside when dot(n, p) + w >= 0
};

// Small props fade out with distance: fully there up to kFadeStart of their
// fade distance, gone at it. A fade distance of 0 or less never fades.
inline constexpr float kFadeStart = 0.8f;
float fade_alpha(float distance, float fade_distance);

// The fade distance a prop gets when its content gives none, by its size (the
// radius of its bounding sphere): small things go first, anything bigger
// than a parked car never fades (the haze hides it instead).
float default_fade_distance(float radius);

// Beyond this distance a part is drawn with the shape's cheaper mesh, in
// metres per metre of its bounding radius (a sphere of half a metre turns
// coarse at 20 m, some 30 pixels across in a 720-pixel view), and never
// nearer than kCoarseMin.
inline constexpr float kCoarsePerRadius = 40.0f;
inline constexpr float kCoarseMin = 10.0f;
bool coarse_at(float distance, float radius);

}  // namespace zd
