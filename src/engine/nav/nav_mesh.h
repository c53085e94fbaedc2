#pragma once
// The scene's navigation mesh as a world service: bake or load, then answer
// nearest-point, path, raycast and sampling queries in world coordinates.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_types.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace zd {

class NavMesh : public Service {
  public:
    NavMesh();
    ~NavMesh() override;

    // Bakes g, or loads the bake of the same geometry and settings from
    // cache_dir (no Recast at all then). A fresh bake is written there. An
    // empty cache_dir bakes every time. False (with a logged error) when no
    // mesh could be made; the previous mesh is kept then.
    bool build(const NavGeometry& g, const NavBakeSettings& s = {},
               const std::filesystem::path& cache_dir = {});
    // Gathers the NavSurface components of the world and builds from them;
    // later changes to them rebuild (see set_auto_build).
    bool build_from_world(World& world, const NavBakeSettings& s = {},
                          const std::filesystem::path& cache_dir = {});
    // Takes Detour tile data as bake_nav_data makes it.
    bool load_data(const std::vector<unsigned char>& data);
    void clear();

    // --- following the scene ---
    // While on (the default, until build() is called with geometry of its
    // own), the mesh rebuilds from the world's NavSurface components whenever
    // one is enabled or disabled: at the next frame start, or at the next
    // update() if that comes first. A world without surfaces has no mesh.
    void set_auto_build(bool on) { auto_build_ = on; }
    bool auto_build() const { return auto_build_; }
    void set_cache_dir(std::filesystem::path dir) { cache_dir_ = std::move(dir); }
    const std::filesystem::path& cache_dir() const { return cache_dir_; }
    // Bakes that ship with the content: read when the cache folder has no bake
    // of the same input, never written (a fresh bake goes to the cache folder).
    void set_shipped_dir(std::filesystem::path dir) { shipped_dir_ = std::move(dir); }
    void set_bake_settings(const NavBakeSettings& s) {
        auto_settings_ = s;
        dirty_ = true;
    }
    void mark_dirty() { dirty_ = true; }
    // Rebuilds now if the surfaces changed since the last build.
    void update(World& world);
    void begin_frame(World& world) override { update(world); }

    bool ready() const { return query_ != nullptr; }
    // Changes whenever the mesh in use does (a build, a load, a clear), and
    // no two meshes share one: an answer kept from a query holds while this
    // stays the same.
    std::uint64_t version() const { return version_; }
    // Whether the mesh in use came from a cache file rather than a bake.
    bool loaded_from_cache() const { return from_cache_; }
    std::uint64_t input_hash() const { return hash_; }
    const NavBakeSettings& settings() const { return settings_; }
    // The cache file a bake of g with s is kept in.
    static std::filesystem::path cache_file(const std::filesystem::path& dir, const NavGeometry& g,
                                            const NavBakeSettings& s);

    // --- queries (all false / Invalid without a mesh) ---
    // The closest mesh point inside the box center +- half_extents.
    bool find_nearest(vec3 center, vec3 half_extents, NavHit& out) const;
    // The closest mesh point within max_distance of p (straight-line distance).
    bool sample_position(vec3 p, float max_distance, NavHit& out) const;
    // A path from the mesh point nearest from to the one nearest to. Points
    // farther than endpoint_extents() from the mesh give Invalid.
    NavPathStatus find_path(vec3 from, vec3 to, NavPath& out) const;
    // Whether a path from from can start, to anywhere: false when find_path
    // from there is Invalid whatever the goal.
    bool path_can_start(vec3 from) const;
    // Walks the mesh surface from from towards to; out.hit when a wall (mesh
    // edge) stops it first, out.position where it stopped. False when from is
    // off the mesh.
    bool raycast(vec3 from, vec3 to, NavHit& out) const;
    // How far off the mesh a path endpoint may lie and still be snapped onto it.
    vec3 endpoint_extents() const;

    // The Detour objects, for tools and benchmarks.
    const dtNavMesh* detour_mesh() const { return mesh_; }
    const dtNavMeshQuery* detour_query() const { return query_; }
    const dtQueryFilter& detour_filter() const { return *filter_; }

  private:
    // The last few answers of the nearest-polygon query for a path's ends:
    // walkers ask from where they stand for each candidate goal, and a
    // follower asks for the same goal frame after frame. The query depends on
    // nothing but the mesh, the point and the box, so the same bits give the
    // same answer until the mesh changes.
    struct NearestMemo {
        struct Entry {
            vec3 at{0}, extents{0};
            std::uint64_t ref = 0;
            vec3 nearest{0};
        };
        static constexpr std::size_t kSize = 4;
        Entry entries[kSize];
        std::size_t used = 0, next = 0;
        const Entry* find(const vec3& at, const vec3& extents) const;
        void keep(const Entry& e);
    };
    // findNearestPoly for a path's end, through memo.
    std::uint64_t nearest_poly(vec3 at, vec3 extents, vec3& nearest, NearestMemo& memo) const;

    bool adopt(const std::vector<unsigned char>& data);
    bool bake_or_load(const NavGeometry& g, const NavBakeSettings& s,
                      const std::filesystem::path& cache_dir);

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavBakeSettings settings_;
    std::uint64_t hash_ = 0;
    bool from_cache_ = false;
    bool auto_build_ = true;
    bool dirty_ = false;
    std::filesystem::path cache_dir_;
    std::filesystem::path shipped_dir_;
    NavBakeSettings auto_settings_;
    mutable NearestMemo starts_, ends_;
    std::uint64_t version_ = 0;
};

// The cache file format: a small header naming the input, then the tile data.
bool write_nav_cache(const std::filesystem::path& file, std::uint64_t hash,
                     const std::vector<unsigned char>& data);
// Empty when the file is absent, damaged or made from other input.
std::vector<unsigned char> read_nav_cache(const std::filesystem::path& file, std::uint64_t hash);

}  // namespace zd
