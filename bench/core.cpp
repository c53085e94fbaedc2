// What one frame of the engine core costs with 10,000 of a thing: components
// with frame updates, sequences resuming every frame, delayed calls firing
// every frame. Each group has a baseline: a plain loop of virtual calls doing
// the same work, which is the least any design could cost. Each engine row
// reports "ratio": its frame time over a baseline frame run beside it in the
// same loop; the baseline rows show the plain loop's time on its own.
// frame_updates/engine_vs_same_objects runs its plain loop over the engine's
// own components instead of small objects of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace {

constexpr int kCount = 10000;
constexpr int kHosts = 100;  // sequences and calls are spread over 100 components
constexpr int kPerHost = kCount / kHosts;
constexpr float kFrame = 1.0f / 60.0f;

// The work each of the 10,000 does per frame: small, and not foldable away.
inline void work(std::uint64_t& n, const zd::Time& t) {
    n += 1 + (t.frame & 1);
}

// --- the baseline: what a hand-written loop would do ---
struct Plain {
    virtual ~Plain() = default;
    virtual void update(const zd::Time& t) = 0;
};
struct PlainTicker final : Plain {
    std::uint64_t n = 0;
    void update(const zd::Time& t) override { work(n, t); }
};

// Side by side in memory: the best case, and the same in every run whatever
// the heap looks like after the benchmark before.
struct PlainSet {
    std::vector<PlainTicker> storage = std::vector<PlainTicker>(kCount);
    std::vector<Plain*> items;
    zd::Time t;
    PlainSet() {
        for (auto& p : storage) items.push_back(&p);
    }
    void frame() {
        ++t.frame;
        for (Plain* p : items) p->update(t);
        benchmark::ClobberMemory();
    }
};

void plain_loop(benchmark::State& state) {
    PlainSet plain;
    for (auto _ : state) plain.frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

// Outside the unnamed namespace, so that the compiler cannot know every
// class that overrides it: the loop over it makes real virtual calls.
namespace zd_bench {
struct Tick {
    virtual ~Tick() = default;
    virtual void tick(const zd::Time& t) = 0;
};
}  // namespace zd_bench

namespace {

// --- the engine ---
class FrameTicker : public zd::Component, public zd_bench::Tick {
  public:
    std::uint64_t n = 0;
    void tick(const zd::Time& t) override { work(n, t); }

  protected:
    void on_frame() override { work(n, time()); }
};

class SequenceHost : public zd::Component {
  public:
    std::uint64_t n = 0;
    zd::Sequence each_frame() {
        for (;;) {
            work(n, time());
            co_await zd::next_frame();
        }
    }
    zd::Sequence idle() {
        for (;;) co_await zd::wait(1e6f);
    }
};

class CallHost : public zd::Component {
  public:
    std::uint64_t n = 0;
    // Fires once a frame: the call schedules itself again for the next one.
    void Tick() {
        work(n, time());
        invoke("Tick", 0);
    }
    void Idle() {}
    static void describe(zd::ClassBuilder<CallHost>& c) {
        c.op("Tick", &CallHost::Tick).op("Idle", &CallHost::Idle);
    }
};

void register_bench_classes() {
    static bool done = [] {
        zd::Registry::global().add<CallHost>("BenchCallHost");
        return true;
    }();
    (void)done;
}

template <class C>
std::vector<C*> hosts(zd::World& w, int n) {
    std::vector<C*> out;
    for (int i = 0; i < n; ++i) out.push_back(w.create_object("Host")->add_component<C>());
    return out;
}

// Times engine frames, and runs a baseline frame before each one: a busy
// machine slows both alike, so "ratio" (engine / baseline) holds steady where
// two separate benchmarks drift apart.
template <class Baseline>
void run_frames(benchmark::State& state, zd::World& w, Baseline&& plain) {
    using clock = std::chrono::steady_clock;
    w.frame(kFrame);  // first-active calls out of the way
    clock::duration engine{0}, baseline{0};
    for (auto _ : state) {
        plain.frame();  // warm again after the engine's frame
        auto t0 = clock::now();
        plain.frame();
        auto t1 = clock::now();
        w.frame(kFrame);
        auto t2 = clock::now();
        baseline += t1 - t0;
        engine += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    if (baseline.count() > 0)
        state.counters["ratio"] = static_cast<double>(engine.count()) / baseline.count();
}

void run_frames(benchmark::State& state, zd::World& w) { run_frames(state, w, PlainSet{}); }

void frame_updates(benchmark::State& state) {
    zd::World w;
    hosts<FrameTicker>(w, kCount);
    run_frames(state, w);
}

// The baseline walks the engine's own components: a plain loop of virtual
// calls over the same objects, where they lie in memory. Components of one
// class lie side by side (component_pool.h), so this is a loop over an array
// of them; what is left in "ratio" is the cost of the engine's dispatch
// itself (8.6 with the loop over small objects of its own, above, when
// components still lay between their objects on the heap).
struct SameObjects {
    std::vector<zd_bench::Tick*> items;
    zd::Time t;
    void frame() {
        ++t.frame;
        for (zd_bench::Tick* p : items) p->tick(t);
        benchmark::ClobberMemory();
    }
};

void frame_updates_same_objects(benchmark::State& state) {
    zd::World w;
    SameObjects plain;
    for (FrameTicker* f : hosts<FrameTicker>(w, kCount)) plain.items.push_back(f);
    run_frames(state, w, plain);
}

void sequences_next_frame(benchmark::State& state) {
    zd::World w;
    for (auto* h : hosts<SequenceHost>(w, kHosts))
        for (int i = 0; i < kPerHost; ++i) h->start_sequence(h->each_frame());
    run_frames(state, w);
}

// Sequences that wait in seconds and are not due: the price of merely waiting.
void sequences_waiting(benchmark::State& state) {
    zd::World w;
    for (auto* h : hosts<SequenceHost>(w, kHosts))
        for (int i = 0; i < kPerHost; ++i) h->start_sequence(h->idle());
    run_frames(state, w);
}

void delayed_calls_due(benchmark::State& state) {
    register_bench_classes();
    zd::World w;
    for (auto* h : hosts<CallHost>(w, kHosts))
        for (int i = 0; i < kPerHost; ++i) h->invoke("Tick", 0);
    run_frames(state, w);
}

void delayed_calls_pending(benchmark::State& state) {
    register_bench_classes();
    zd::World w;
    for (auto* h : hosts<CallHost>(w, kHosts))
        for (int i = 0; i < kPerHost; ++i) h->invoke("Idle", 1e6f);
    run_frames(state, w);
}

// An empty frame: what the loop costs with nothing in it.
void empty_frame(benchmark::State& state) {
    zd::World w;
    for (auto _ : state) w.frame(kFrame);
}

}  // namespace

BENCHMARK(plain_loop)->Name("frame_updates/baseline");
BENCHMARK(frame_updates)->Name("frame_updates/engine")->UseManualTime();
BENCHMARK(frame_updates_same_objects)->Name("frame_updates/engine_vs_same_objects")->UseManualTime();
BENCHMARK(plain_loop)->Name("sequences/baseline");
BENCHMARK(sequences_next_frame)->Name("sequences/next_frame")->UseManualTime();
BENCHMARK(sequences_waiting)->Name("sequences/waiting_seconds")->UseManualTime();
BENCHMARK(plain_loop)->Name("delayed_calls/baseline");
BENCHMARK(delayed_calls_due)->Name("delayed_calls/due_every_frame")->UseManualTime();
BENCHMARK(delayed_calls_pending)->Name("delayed_calls/pending")->UseManualTime();
BENCHMARK(empty_frame)->Name("frame/empty");

BENCHMARK_MAIN();
