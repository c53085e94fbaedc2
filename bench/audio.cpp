// What sound costs: one frame's mix (1/60 s at 22050 Hz, stereo) with 1, 14
// and 40 playing sources, spatial ones moving, the cap keeping 14 heard;
// the baseline adds the same number of clips into a buffer by hand. And
// making the clips the story plays most: a place's music, the crowd, a call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/register.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace {

// Runs the audio mixer directly, without an audio device or world frames, so the timings hold
// little but mixing. The engine benchmark and the hand-written loop both read the same generated
// noise, which keeps their inputs alike. Clip making is timed separately, starting from JSON that
// is already parsed.
constexpr int kRate = 22050;
// Integer division: 22050 / 60 gives 367 sample frames, dropping the half.
constexpr std::size_t kFrame = kRate / 60;

std::shared_ptr<zd::AudioClip> noise_clip() {
    auto c = std::make_shared<zd::AudioClip>();
    c->sample_rate = kRate;
    c->samples().resize(kRate * 2);
    // The fixed seed gives the same noise on every run. Unsigned wraparound is part of the
    // generator; the shift keeps the top 24 bits, so values land in [-0.5, 0.5).
    std::uint32_t s = 1;
    for (float& v : c->samples())
        v = float((s = s * 1664525u + 1013904223u) >> 8) / float(1u << 24) - 0.5f;
    return c;
}

void mix_voices(benchmark::State& state) {
    zd::register_audio(zd::Registry::global());
    zd::World world;
    auto& mixer = world.add_service<zd::AudioMixer>(std::make_unique<zd::NullAudioOutput>(kRate));
    mixer.set_listener(zd::vec3(0), zd::vec3(1, 0, 0));
    auto clip = noise_clip();
    std::vector<zd::Object*> objects;
    for (int i = 0; i < state.range(0); ++i) {
        zd::Object* o = world.create_object("Source");
        o->set_position({float(i % 7) - 3, 0, float(i)});
        auto* s = o->add_component<zd::AudioSource>();
        s->clip = clip;
        // Looping keeps every source playing however many iterations the library chooses.
        s->loop = true;
        // Source 0 stays non-spatial, so the run with one source measures plain mixing without
        // positioning.
        s->spatial = i > 0;
        s->play();
        objects.push_back(o);
    }
    // Two floats per sample frame, left and right: 734 in all.
    std::vector<float> buf(2 * kFrame);
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        // Moving the sources is inside the timed loop, so its cost counts too.
        for (zd::Object* o : objects)
            o->set_position(o->position() + zd::vec3(0.01f * std::sin(t), 0, 0));
        mixer.mix(buf.data(), kFrame);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["heard"] = double(mixer.voices_heard());
}

void mix_baseline(benchmark::State& state) {
    auto clip = noise_clip();
    const auto& data = clip->samples();
    std::vector<float> buf(2 * kFrame);
    std::size_t pos = 0;
    const int voices =
        int(std::min<std::int64_t>(state.range(0), zd::AudioMixer::kDefaultMaxVoices));
    for (auto _ : state) {
        std::fill(buf.begin(), buf.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
            for (std::size_t i = 0; i < kFrame; ++i) {
                // The modulo wraps the read within the 44100 samples: in the 121st frame pos is
                // 44040, so i = 60 reads sample 0 again.
                float s = data[(pos + i) % data.size()] * 0.5f;
                buf[2 * i] += s;
                buf[2 * i + 1] += s;
            }
        pos += kFrame;
        benchmark::DoNotOptimize(buf.data());
    }
}

void make_clip(benchmark::State& state, const char* description) {
    // Parsed once outside the loop, so only building the clip is timed.
    auto j = nlohmann::json::parse(description);
    for (auto _ : state) {
        auto clip = zd::AudioClip::from_json(j, nullptr);
        benchmark::DoNotOptimize(clip->samples().data());
    }
}

}  // namespace

BENCHMARK(mix_baseline)->Name("mix_frame/baseline")->Arg(14);
BENCHMARK(mix_voices)->Name("mix_frame/voices")->Arg(1)->Arg(14)->Arg(40);
BENCHMARK_CAPTURE(make_clip, zoo_music, R"({"preset": "music", "piece": "zoo"})")
    ->Name("make/zoo_music")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(make_clip, crowd, R"({"preset": "crowd"})")
    ->Name("make/crowd")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(make_clip, elephant, R"({"preset": "trumpet"})")
    ->Name("make/elephant")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
