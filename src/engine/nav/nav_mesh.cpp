/*
 * Holds the Detour mesh and the query object over it, fills them from a cache file or a fresh
 * bake, and answers nearest-point, path and ray questions. Builds from given geometry, from the
 * world's surfaces and from update() meet in bake_or_load(), which tries the cache files before
 * baking; load_data() brings finished bytes. All of them install through adopt(), which swaps the
 * new mesh in only once it is complete. A polygon reference means something only in the mesh it
 * came from, so clear() drops the remembered ones along with the mesh.
 */
#include "engine/nav/nav_mesh.h"

#include <unistd.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/io/read_file.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_surface.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

constexpr char kMagic[8] = {'Z', 'D', 'N', 'A', 'V', 'M', 'S', '1'};
// This and kMaxCorners size stack arrays in find_path(): 1024 corners of three floats take 12 KB.
// A path that outgrows either limit comes back cut short and marked Partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 1024;
constexpr int kMaxNodes = 8192;

const float* fp(const vec3& v) {
    return &v.x;
}
bool finite(vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Versions are unique across meshes, so that a mesh made where another one
// was is not taken for it.
std::uint64_t next_version() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Catches a damaged payload behind a good header.
std::uint64_t checksum(const std::vector<unsigned char>& data) {
    // Both numbers are part of the file format: change one and caches already written read as
    // damaged.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : data) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace

// The file is a tag of 8 bytes, then hash, size and checksum of 8 bytes each, then the payload:
// 1000 bytes of data make a file of 1032. The numbers are in the machine's own byte order.
// read_nav_cache() must follow any change here.
bool write_nav_cache(const std::filesystem::path& file, std::uint64_t hash,
                     const std::vector<unsigned char>& data) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Write beside and rename, so a crash never leaves half a file under the real
    // name; the process id keeps games baking at the same time apart.
    auto tmp = file;
    tmp += "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        std::uint64_t size = data.size();
        std::uint64_t sum = checksum(data);
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        if (!out) return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

std::vector<unsigned char> read_nav_cache(const std::filesystem::path& file, std::uint64_t hash) {
    // A bake is a few megabytes; whatever else lies under the name is no cache.
    constexpr std::uint64_t kMaxCacheBytes = 256ull << 20;
    ReadResult read = read_regular_file(file, kMaxCacheBytes);
    if (!read) return {};
    const std::string& bytes = *read.bytes;
    constexpr std::size_t kHeader = sizeof kMagic + 3 * sizeof(std::uint64_t);
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return {};
    std::uint64_t h = 0, size = 0, sum = 0;
    std::memcpy(&h, bytes.data() + sizeof kMagic, sizeof h);
    std::memcpy(&size, bytes.data() + sizeof kMagic + 8, sizeof size);
    std::memcpy(&sum, bytes.data() + sizeof kMagic + 16, sizeof sum);
    // The stored hash must match as well as the name, so a file copied under another input's name
    // is refused. Size 0 is refused because empty means failure to the caller.
    if (h != hash || size == 0 || bytes.size() != kHeader + size) return {};
    std::vector<unsigned char> data(bytes.begin() + kHeader, bytes.end());
    if (checksum(data) != sum) return {};
    return data;
}

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()), version_(next_version()) {
    filter_->setIncludeFlags(kNavWalkFlag);
    filter_->setExcludeFlags(0);
}

NavMesh::~NavMesh() {
    clear();
}

void NavMesh::clear() {
    // The query points into the mesh, so it goes first. Both calls accept null, which lets clear()
    // run on an empty mesh and from the destructor.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    starts_ = {};
    ends_ = {};
    version_ = next_version();
    from_cache_ = false;
    hash_ = 0;
}

// On failure the mesh in use stays as it was. On success clear() has reset hash_ and from_cache_,
// so bake_or_load() sets those afterwards.
bool NavMesh::adopt(const std::vector<unsigned char>& data) {
    if (data.empty()) return false;
    // Detour frees the tile with dtFree, so it must own a dtAlloc copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, data.data(), data.size());
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh ||
        dtStatusFailed(mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        // A failed init never keeps the tile, so the copy is still ours.
        dtFreeNavMesh(mesh);
        dtFree(copy);
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kMaxNodes))) {
        // The mesh owns the copy by now through DT_TILE_FREE_DATA; a dtFree here would free it
        // twice.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return false;
    }
    clear();
    mesh_ = mesh;
    query_ = query;
    return true;
}

// After a load hash_ is 0 and auto_build_ is untouched, so a later update() of a dirty mesh can
// still replace this one.
bool NavMesh::load_data(const std::vector<unsigned char>& data) {
    if (!adopt(data)) {
        log_error("navigation mesh: the tile data could not be loaded");
        return false;
    }
    return true;
}

std::filesystem::path NavMesh::cache_file(const std::filesystem::path& dir, const NavGeometry& g,
                                          const NavBakeSettings& s) {
    // The input hash in 16 hex digits, so 0xab gives navmesh-00000000000000ab.bin; changed
    // geometry or settings ask for a different file.
    return dir / fmt::format("navmesh-{:016x}.bin", nav_input_hash(g, s));
}

void NavMesh::update(World& world) {
    if (!dirty_ || !auto_build_) return;
    // Lowered before the work, so a bake that fails is not repeated until the mesh is marked dirty
    // again.
    dirty_ = false;
    NavGeometry g = collect_nav_geometry(world);
    if (g.empty()) {
        clear();
        return;
    }
    if (ready() && hash_ == nav_input_hash(g, auto_settings_)) return;
    // An out-of-date mesh would mislead agents, so failure empties it here; build() and
    // build_from_world() keep the old mesh instead.
    if (!bake_or_load(g, auto_settings_, cache_dir_)) clear();
}

bool NavMesh::build(const NavGeometry& g, const NavBakeSettings& s,
                    const std::filesystem::path& cache_dir) {
    // Geometry from the caller: stop following the world's surfaces.
    auto_build_ = false;
    return bake_or_load(g, s, cache_dir);
}

bool NavMesh::bake_or_load(const NavGeometry& g, const NavBakeSettings& s,
                           const std::filesystem::path& cache_dir) {
    const std::uint64_t hash = nav_input_hash(g, s);
    const auto file = cache_dir.empty() ? std::filesystem::path{} : cache_file(cache_dir, g, s);
    const auto shipped = shipped_dir_.empty() ? std::filesystem::path{} : cache_file(shipped_dir_, g, s);
    // The caller's cache goes first, then the shipped one. A file that cannot be read or adopted
    // is logged and the next source tried; a shipped hit is not copied into the cache folder.
    for (const auto& f : {file, shipped}) {
        std::error_code ec;
        if (f.empty() || !std::filesystem::exists(f, ec)) continue;
        auto cached = read_nav_cache(f, hash);
        if (!cached.empty() && adopt(cached)) {
            settings_ = s;
            hash_ = hash;
            from_cache_ = true;
            return true;
        }
        log_warning("navigation cache " + f.string() + " is damaged; baking again");
    }
    std::string error;
    auto data = bake_nav_data(g, s, &error);
    if (data.empty() || !adopt(data)) {
        log_error("navigation mesh bake failed: " +
                  (error.empty() ? std::string("Detour rejected the data") : error));
        return false;
    }
    settings_ = s;
    hash_ = hash;
    from_cache_ = false;
    // A failed write costs at most another bake later; the mesh is already in use.
    if (!file.empty() && !write_nav_cache(file, hash, data))
        log_warning("navigation cache " + file.string() + " could not be written");
    return true;
}

bool NavMesh::build_from_world(World& world, const NavBakeSettings& s,
                               const std::filesystem::path& cache_dir) {
    auto_build_ = true;
    auto_settings_ = s;
    cache_dir_ = cache_dir;
    dirty_ = false;
    return bake_or_load(collect_nav_geometry(world), s, cache_dir);
}

vec3 NavMesh::endpoint_extents() const {
    // Sideways a couple of agent radii; vertically about one agent height, so
    // a point on the ground or a little above it snaps, one in the air does not.
    const float side = std::max(1.0f, settings_.agent_radius * 2);
    return {side, settings_.agent_height, side};
}

bool NavMesh::find_nearest(vec3 center, vec3 half_extents, NavHit& out) const {
    out = {};
    if (!query_ || !finite(center) || !finite(half_extents)) return false;
    dtPolyRef ref = 0;
    vec3 nearest{0};
    // Detour reports success with ref 0 when the box holds no polygon, so both are tested.
    if (dtStatusFailed(query_->findNearestPoly(fp(center), fp(half_extents), filter_.get(), &ref,
                                               &nearest.x)) ||
        !ref)
        return false;
    out.position = nearest;
    out.distance = glm::distance(center, nearest);
    out.normal = kUp;
    return true;
}

bool NavMesh::sample_position(vec3 p, float max_distance, NavHit& out) const {
    if (!(max_distance > 0)) return false;
    if (!find_nearest(p, vec3(max_distance), out)) return false;
    // The query box is a cube; keep only what lies inside the sphere.
    if (out.distance > max_distance) {
        out = {};
        return false;
    }
    return true;
}

// Compared bit for bit: 0.0 and -0.0 count as different, which costs one extra query and no wrong
// answer.
const NavMesh::NearestMemo::Entry* NavMesh::NearestMemo::find(const vec3& at, const vec3& extents) const {
    for (std::size_t i = 0; i < used; ++i)
        if (std::memcmp(&entries[i].at, &at, sizeof at) == 0 &&
            std::memcmp(&entries[i].extents, &extents, sizeof extents) == 0)
            return &entries[i];
    return nullptr;
}

void NavMesh::NearestMemo::keep(const Entry& e) {
    entries[next] = e;
    next = (next + 1) % kSize;
    // The ring overwrites its oldest entry. used grows with next until the first wrap, then stays
    // at kSize: were kSize 4, it would run 1, 2, 3, 4, 4.
    used = std::max(used, next == 0 ? kSize : next);
}

// Callers check query_ first. A miss is remembered too, as ref 0. Though const, it writes the
// memo, so calls on one mesh must not overlap between threads.
std::uint64_t NavMesh::nearest_poly(vec3 at, vec3 extents, vec3& nearest, NearestMemo& memo) const {
    if (const NearestMemo::Entry* e = memo.find(at, extents)) {
        nearest = e->nearest;
        return e->ref;
    }
    dtPolyRef ref = 0;
    nearest = vec3(0);
    query_->findNearestPoly(fp(at), fp(extents), filter_.get(), &ref, &nearest.x);
    memo.keep({at, extents, ref, nearest});
    return ref;
}

// Snaps both ends to the mesh, searches a corridor of polygons, then pulls it into straight
// corners. An early return hands back the status that out.clear() left.
NavPathStatus NavMesh::find_path(vec3 from, vec3 to, NavPath& out) const {
    out.clear();
    if (!query_ || !finite(from) || !finite(to)) return out.status;
    const vec3 ext = endpoint_extents();
    vec3 start_pos, end_pos;
    // A start off the mesh fails whatever the goal; a wanderer standing off it
    // asks for one goal after another.
    const auto start = static_cast<dtPolyRef>(nearest_poly(from, ext, start_pos, starts_));
    if (!start) return out.status;
    const auto end = static_cast<dtPolyRef>(nearest_poly(to, ext, end_pos, ends_));
    if (!end) return out.status;

    std::array<dtPolyRef, kMaxPathPolys> polys;
    int npolys = 0;
    dtStatus st = query_->findPath(start, end, fp(start_pos), fp(end_pos), filter_.get(),
                                   polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return out.status;
    // Detour can succeed and still stop short, so the last polygon is compared with the goal's as
    // well.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || dtStatusDetail(st, DT_OUT_OF_NODES) ||
                   polys[npolys - 1] != end;
    vec3 goal = end_pos;
    if (partial) {
        // End at the point of the last reached polygon closest to the target.
        query_->closestPointOnPoly(polys[npolys - 1], fp(end_pos), &goal.x, nullptr);
    }
    std::array<float, kMaxCorners * 3> corners;
    int ncorners = 0;
    st = query_->findStraightPath(fp(start_pos), fp(goal), polys.data(), npolys, corners.data(),
                                  nullptr, nullptr, &ncorners, kMaxCorners);
    if (dtStatusFailed(st) || ncorners == 0) return out.status;
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) partial = true;
    out.corners.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i)
        out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out.status;
}

bool NavMesh::path_can_start(vec3 from) const {
    if (!query_ || !finite(from)) return false;
    vec3 start_pos;
    // Through the memo: a find_path from here right after asks the same.
    return nearest_poly(from, endpoint_extents(), start_pos, starts_) != 0;
}

// Runs along the mesh surface from the point nearest to from. True means the ray ran, not that it
// struck: out.hit says that, and position is where it ended either way.
bool NavMesh::raycast(vec3 from, vec3 to, NavHit& out) const {
    out = {};
    if (!query_ || !finite(from) || !finite(to)) return false;
    dtPolyRef start = 0;
    vec3 start_pos{0};
    query_->findNearestPoly(fp(from), fp(endpoint_extents()), filter_.get(), &start, &start_pos.x);
    if (!start) return false;
    float t = 0;
    vec3 normal{0};
    std::array<dtPolyRef, 256> polys;
    int npolys = 0;
    if (dtStatusFailed(query_->raycast(start, fp(start_pos), fp(to), filter_.get(), &t, &normal.x,
                                       polys.data(), &npolys, static_cast<int>(polys.size()))))
        return false;
    out.hit = t <= 1.0f;  // Detour says FLT_MAX when the ray reaches its end
    // t is the share of the way covered: from x = 0 to x = 8, t = 0.25 stops at x = 2.
    const vec3 end = out.hit ? start_pos + (to - start_pos) * t : to;
    out.position = end;
    if (npolys > 0) {
        float h = end.y;
        if (dtStatusSucceed(query_->getPolyHeight(polys[npolys - 1], fp(end), &h)))
            out.position.y = h;
    }
    out.normal = normal;
    // Measured on the ground plane from the snapped start, so slopes add nothing.
    out.distance = glm::distance(vec2(start_pos.x, start_pos.z), vec2(end.x, end.z));
    return true;
}

}  // namespace zd
