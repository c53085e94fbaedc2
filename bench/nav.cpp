// Path queries on a zoo-sized navigation mesh: our NavMesh::find_path beside
// the raw Detour calls it makes, and the ratio of the two. Also opening a
// scene: a full bake (the baseline) beside the cached load that replaces it.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh.h"

namespace {

using zd::vec3;

// 300 x 300 m of ground with a 5 x 5 grid of 30 x 30 m enclosures, walkways
// between them, and rocks in the walkways.
zd::NavGeometry zoo_geometry() {
    zd::NavGeometry g;
    g.add_box(zd::mat4(1), {300, 1, 300}, {0, -0.5f, 0});
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k) {
            const float x = -120 + i * 60.0f, z = -120 + k * 60.0f;
            g.add_obstacle(zd::mat4(1), {30, 3, 30}, {x, 1.5f, z});
            g.add_obstacle(zd::mat4(1), {2, 2, 2}, {x + 30, 1, z + 10});
        }
    return g;
}

std::filesystem::path cache_dir() {
    return std::filesystem::temp_directory_path() / "zd_bench_navcache";
}

zd::NavMesh& zoo_mesh() {
    static zd::NavMesh mesh;
    static bool built = mesh.build(zoo_geometry(), {}, cache_dir());
    if (!built) std::abort();
    return mesh;
}

// Corner to corner across the zoo, weaving between the enclosures.
const vec3 kFrom{-145, 0, -145};
const vec3 kTo{145, 0, 140};

// What NavMesh::find_path does, minus our wrapping: snap both ends, search the
// polygon corridor, string-pull it into corners.
int raw_detour_path(const zd::NavMesh& mesh, vec3 from, vec3 to,
                    std::array<float, 1024 * 3>& corners) {
    const dtNavMeshQuery* q = mesh.detour_query();
    const dtQueryFilter* filter = &mesh.detour_filter();
    const vec3 ext = mesh.endpoint_extents();
    dtPolyRef start = 0, end = 0;
    float sp[3], ep[3];
    q->findNearestPoly(&from.x, &ext.x, filter, &start, sp);
    q->findNearestPoly(&to.x, &ext.x, filter, &end, ep);
    static thread_local std::array<dtPolyRef, 2048> polys;
    int npolys = 0;
    q->findPath(start, end, sp, ep, filter, polys.data(), &npolys, static_cast<int>(polys.size()));
    int ncorners = 0;
    q->findStraightPath(sp, ep, polys.data(), npolys, corners.data(), nullptr, nullptr, &ncorners,
                        1024);
    return ncorners;
}

void BM_NavPathEngine(benchmark::State& state) {
    auto& mesh = zoo_mesh();
    zd::NavPath path;
    for (auto _ : state) {
        mesh.find_path(kFrom, kTo, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
    state.counters["length_m"] = path.length();
}
BENCHMARK(BM_NavPathEngine)->Name("nav_path/engine");

void BM_NavPathRawDetour(benchmark::State& state) {
    auto& mesh = zoo_mesh();
    std::array<float, 1024 * 3> corners;
    int n = 0;
    for (auto _ : state) {
        n = raw_detour_path(mesh, kFrom, kTo, corners);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["corners"] = n;
}
BENCHMARK(BM_NavPathRawDetour)->Name("nav_path/baseline");

// Both in one loop, timed apart: ratio = ours / raw (1.0 = no overhead).
void BM_NavPathRatio(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    auto& mesh = zoo_mesh();
    zd::NavPath path;
    std::array<float, 1024 * 3> corners;
    clock::duration ours{0}, raw{0};
    for (auto _ : state) {
        auto t0 = clock::now();
        mesh.find_path(kFrom, kTo, path);
        auto t1 = clock::now();
        raw_detour_path(mesh, kFrom, kTo, corners);
        auto t2 = clock::now();
        benchmark::DoNotOptimize(path.corners.data());
        benchmark::DoNotOptimize(corners.data());
        ours += t1 - t0;
        raw += t2 - t1;
    }
    state.counters["ratio"] = raw.count() > 0 ? static_cast<double>(ours.count()) / raw.count() : 0;
}
BENCHMARK(BM_NavPathRatio)->Name("nav_path/paired");

void BM_NavBakeZoo(benchmark::State& state) {
    const auto g = zoo_geometry();
    for (auto _ : state) {
        auto data = zd::bake_nav_data(g, {});
        benchmark::DoNotOptimize(data.data());
        state.counters["bytes"] = static_cast<double>(data.size());
    }
}
BENCHMARK(BM_NavBakeZoo)->Name("nav_load/baseline")->Unit(benchmark::kMillisecond);

// What opening the zoo costs once its bake is cached.
void BM_NavLoadCachedZoo(benchmark::State& state) {
    const auto g = zoo_geometry();
    zoo_mesh();  // makes sure the cache file exists
    for (auto _ : state) {
        zd::NavMesh mesh;
        if (!mesh.build(g, {}, cache_dir()) || !mesh.loaded_from_cache())
            state.SkipWithError("cache missed");
    }
}
BENCHMARK(BM_NavLoadCachedZoo)->Name("nav_load/cached")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
