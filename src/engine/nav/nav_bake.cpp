/*
 * Bakes triangles into the bytes of a single Detour tile. The triangles are drawn into a voxel
 * height field, filtered by what the agent can stand on and climb, cut by the obstacles and shrunk
 * by its radius; the ground left is split into regions, traced as contours and turned into
 * polygons with height detail, which Detour packs. Each stage reads what earlier ones made, so
 * their order is fixed. A stage that fails ends the bake with an empty result and a sentence in
 * error, and the smart pointers free what was already built.
 */
#include "engine/nav/nav_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace zd {

namespace {

std::atomic<std::uint64_t> g_bakes{0};

struct RcDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcDeleter>;

// Largest grid side of one tile: beyond this Recast's memory grows past what a
// phone-sized scene needs, and Detour's 16-bit vertex indices overflow.
constexpr int kMaxGridSide = 4096;

std::vector<unsigned char> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return {};
}

// Recast before 1.6 (the browser build's copy) rasterises without saying
// whether it could; there it always could.
template <class... Args>
bool rasterize_triangles(Args&&... args) {
    // decltype only looks at the call's type without running it, so the triangles are rasterised
    // once. The branch not taken is discarded, which lets either signature compile.
    if constexpr (std::is_void_v<decltype(rcRasterizeTriangles(args...))>) {
        rcRasterizeTriangles(args...);
        return true;
    } else {
        return rcRasterizeTriangles(args...);
    }
}

// Carving looks at cell centres only: a wall thinner than a cell can fall
// between two rows of them and leave no mark, and the mesh runs through it.
// Each footprint is stretched about its middle, across each of its edges, to
// at least a cell and a little: a band that wide holds a line of centres,
// unbroken, at any angle. Stretching keeps it convex; what is that wide
// already stays as it is.
std::vector<float> carved_outline(const std::vector<vec2>& footprint, float cell) {
    std::vector<vec2> poly = footprint;
    // With a cell of 0.3, least is 0.315. A wall 0.1 thick gets stretch 3.15 - 1 = 2.15, so a face
    // 0.05 from the middle moves out by 0.1075 to 0.1575, and the two faces end 0.315 apart.
    const float least = cell * 1.05f;
    for (std::size_t e = 0; e < poly.size(); ++e) {
        const vec2 d = poly[(e + 1) % poly.size()] - poly[e];
        const float len = glm::length(d);
        if (len < 1e-6f) continue;
        const vec2 n{-d.y / len, d.x / len};
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (vec2 p : poly) {
            lo = std::min(lo, glm::dot(p, n));
            hi = std::max(hi, glm::dot(p, n));
        }
        const float width = hi - lo;
        // A footprint with next to no width is left alone, since the factor least / width would
        // blow up.
        if (width >= least || width < 1e-6f) continue;
        const float mid = (lo + hi) * 0.5f, stretch = least / width - 1;
        for (vec2& p : poly) p += n * ((glm::dot(p, n) - mid) * stretch);
    }
    std::vector<float> out;
    // One x, y, z triple per corner and no corner added, so the caller can pass the footprint's
    // own size as the count.
    for (vec2 p : poly) out.insert(out.end(), {p.x, 0.0f, p.y});
    return out;
}

}  // namespace

std::uint64_t nav_bake_count() {
    return g_bakes.load();
}

std::vector<unsigned char> bake_nav_data(const NavGeometry& g, const NavBakeSettings& s,
                                         std::string* error) {
    // Counts attempts: a bake that fails below is included.
    ++g_bakes;
    if (g.empty()) return fail(error, "no walkable geometry");
    // Written as !(x > 0) so that NaN is refused too; both values are divisors below.
    if (!(s.cell_size > 0) || !(s.cell_height > 0))
        return fail(error, "cell size and height must be positive");
    for (int t : g.tris)
        if (t < 0 || t >= g.vertex_count()) return fail(error, "triangle index out of range");

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    // Rounded against the agent, so the grid does not flatter it: with cells 0.25 high, a height
    // of 1.8 is 7.2 cells and becomes 8, while a climb of 0.4 is 1.6 cells and becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_len / cfg.cs);
    cfg.maxSimplificationError = s.edge_max_error;
    // The settings give a side in cells, Recast wants an area: 8 becomes 64.
    cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
    cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detail_sample_dist < 0.9f ? 0 : cfg.cs * s.detail_sample_dist;
    cfg.detailSampleMaxError = cfg.ch * s.detail_sample_max_error;

    const int nverts = g.vertex_count();
    const int ntris = g.triangle_count();
    rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface for the agent's clearance test.
    cfg.bmax[1] += s.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide)
        return fail(error, "scene too large for one tile at this cell size (" +
                               std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                               " cells)");

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return fail(error, "out of memory for the height field");

    // Triangles start unwalkable and only those within the slope limit are marked. Steep ones are
    // still rasterised below, so they block the way as walls do.
    std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(),
                            ntris, areas.data());
    if (!rasterize_triangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris,
                             *solid, cfg.walkableClimb))
        return fail(error, "rasterising failed");

    // This pass makes low steps walkable again, so it comes first; run after the other two it
    // could undo what they ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail(error, "compact height field failed");
    // The compact field holds all that the later stages read; freeing the solid one now lowers the
    // peak memory.
    solid.reset();

    // Carve before eroding, so agents keep their radius away from obstacles too.
    for (auto& o : g.obstacles) {
        std::vector<float> poly = carved_outline(o.footprint, cfg.cs);
        // The band reaches below and above the obstacle: one from 0 to 1, with a climb of 0.4 and
        // a height of 2, clears ground between -0.4 and 3.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(o.footprint.size()),
                             o.y_min - s.agent_max_climb, o.y_max + s.agent_height, RC_NULL_AREA,
                             *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail(error, "erosion failed");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail(error, "distance field failed");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail(error, "regions failed");

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail(error, "contours failed");
    if (cset->nconts == 0)
        return fail(error, "nothing walkable after the bake (surfaces too small or too steep?)");

    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail(error, "poly mesh failed");
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return fail(error, "detail mesh failed");
    if (pmesh->nverts >= 0xffff) return fail(error, "too many vertices for one tile");

    // NavMesh's filter accepts polygons by this flag; one with 0 is invisible to its queries.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // In world units here, unlike the cell counts in cfg.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_max_climb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail(error, "Detour rejected the mesh");
    // The buffer comes from Detour's allocator, so it is copied out and given back with dtFree.
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}

}  // namespace zd
