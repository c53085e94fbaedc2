/*
 * Builds clips from JSON descriptions, or from a callback that fills in the samples, and checks
 * their length, level, loop flag and sample values. Samples are normally made on the first call to
 * samples(), while frames() and duration() are known earlier, so the length tests read those two
 * first and compare them with the real samples afterwards. Repeatability is checked by exact float
 * equality, so equal descriptions must give identical samples. One test turns on a static switch
 * that makes samples at once, and has to turn it off again for the tests that follow.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zd {
namespace {

using nlohmann::json;

// Returns null when the description is refused. The check here is EXPECT because a gtest ASSERT
// can't be used in a function that returns a value, so callers assert on the result before
// dereferencing it.
std::shared_ptr<AudioClip> make(const json& j) {
    std::string error;
    auto clip = AudioClip::from_json(j, &error);
    EXPECT_TRUE(clip) << j.dump() << ": " << error;
    return clip;
}

// One row per preset. The preset text also becomes the suffix of the test's name, so it must be
// unique in the table and hold only letters, digits and underscores.
struct PresetCase {
    const char* preset;
    double seconds;  // expected length with the preset's defaults
    bool loopable;
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetTest, MakesTheSameAudibleClipEveryTime) {
    const PresetCase& pc = GetParam();
    // "kind" is accepted here but not required: other tests leave it out and still get a clip.
    json j = {{"kind", "sound"}, {"preset", pc.preset}};
    auto a = make(j);
    auto b = make(j);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->duration(), pc.seconds, 0.001);  // known before the samples are made
    // Taken before samples() is called, so that it is the promised count and not one read back
    // from finished samples.
    std::size_t frames = a->frames();
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_EQ(a->samples().size(), frames);
    EXPECT_EQ(a->loopable, pc.loopable);
    EXPECT_GT(a->peak(), 0.1f);
    EXPECT_LE(a->peak(), 1.0f);
    // ASSERT stops at the first bad sample; EXPECT could print one failure for every sample of a
    // long clip.
    for (float s : a->samples()) ASSERT_TRUE(std::isfinite(s));
}

// Lengths are in seconds. Music's follows from its tempo: 16 beats in 8 s is 120 beats a minute,
// which is therefore the default. A new preset needs a row here, and also one in the length test's
// list to be tried at its shortest.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetTest,
    ::testing::Values(PresetCase{"tone", 0.5, false}, PresetCase{"click", 0.03, false},
                      PresetCase{"chime", 0.8, false}, PresetCase{"sparkle", 0.6, false},
                      PresetCase{"engine", 1.0, true}, PresetCase{"music", 8.0, true},
                      PresetCase{"trumpet", 1.3, false}, PresetCase{"growl", 1.3, false},
                      PresetCase{"chest_beat", 1.4, false}, PresetCase{"bellow", 1.6, false},
                      PresetCase{"honk", 1.0, false}, PresetCase{"hiss", 1.3, false},
                      PresetCase{"birdsong", 2.0, false}, PresetCase{"step_grass", 0.16, false},
                      PresetCase{"step_paving", 0.12, false}, PresetCase{"step_wood", 0.16, false},
                      PresetCase{"wheels", 1.0, true}, PresetCase{"bike_bell", 0.9, false},
                      PresetCase{"brake", 0.7, false}, PresetCase{"whistle", 1.5, false},
                      PresetCase{"fountain", 4.0, true}, PresetCase{"pond", 6.0, true},
                      PresetCase{"city", 6.0, true}, PresetCase{"crowd", 6.0, true},
                      PresetCase{"door", 0.8, false}, PresetCase{"drawer", 0.55, false},
                      PresetCase{"till", 1.0, false}, PresetCase{"shutter", 0.25, false},
                      PresetCase{"throw", 0.4, false}, PresetCase{"bite", 0.35, false},
                      PresetCase{"soft_click", 0.06, false}, PresetCase{"sting", 1.6, false},
                      PresetCase{"fanfare", 1.1, false}, PresetCase{"win", 2.6, false},
                      PresetCase{"fail", 1.5, false}),
    [](const auto& param_info) { return std::string(param_info.param.preset); });

TEST(AudioClip, HonoursDurationFrequencyVolumeAndRate) {
    // One second at 8000 Hz gives 8000 samples, and 100 Hz puts 80 of them in each period. The
    // peak has to match the volume itself, not merely stay below it.
    auto clip = make({{"preset", "tone"},
                      {"duration", 1.0},
                      {"frequency", 100},
                      {"volume", 0.25},
                      {"rate", 8000}});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sample_rate, 8000);
    EXPECT_EQ(clip->samples().size(), 8000u);
    EXPECT_NEAR(clip->peak(), 0.25f, 1e-5f);
    int rising = 0;  // one upward zero crossing per period
    for (std::size_t i = 1; i < clip->samples().size(); ++i)
        if (clip->samples()[i - 1] < 0 && clip->samples()[i] >= 0) ++rising;
    // The tolerance of 1 allows for the clip's edges: a wave that starts at zero has no earlier
    // sample to rise from, so its first period adds no crossing.
    EXPECT_NEAR(rising, 100, 1);
}

// The length a clip promises before its samples exist is the length they come out.
TEST(AudioClip, PromisedLengthIsTheMadeLength) {
    // Lengths that test the rounding: 0.0123 s at 44100 Hz is 542.43 frames, so the promise and
    // the synthesis must turn the fraction into the same whole number. At tempo 97 the 16 beats
    // last about 9.9 s, whatever "duration" says.
    const json cases[] = {
        {{"preset", "tone"}, {"duration", 0.001}, {"rate", 8000}},  // the shortest there is
        {{"preset", "click"}, {"duration", 0.0123}, {"rate", 44100}},
        {{"preset", "chime"}, {"duration", 2.5}, {"rate", 8000}},
        {{"preset", "sparkle"}, {"duration", 0.001}, {"seed", 7}},
        {{"preset", "engine"}, {"duration", 0.73}, {"frequency", 97}},
        {{"preset", "music"}, {"tempo", 97}, {"duration", 3}},  // music ignores "duration"
        {{"preset", "music"}, {"tempo", 300}, {"rate", 96000}},
    };
    std::vector<json> all(std::begin(cases), std::end(cases));
    // Every made-up sound at its shortest and at a low rate: nothing written past its end.
    for (const char* preset :
         {"trumpet",    "growl",      "chest_beat",  "bellow",    "honk",   "hiss",
          "birdsong",   "step_grass", "step_paving", "step_wood", "wheels", "bike_bell",
          "brake",      "whistle",    "fountain",    "pond",      "city",   "crowd",
          "door",       "drawer",     "till",        "shutter",   "throw",  "bite",
          "soft_click", "sting",      "fanfare",     "win",       "fail"}) {
        all.push_back({{"preset", preset}, {"duration", 0.001}});
        // 0.05 s at 8000 Hz is only 400 frames, so any part of a sound timed for the default
        // length has to be cut or scaled to fit.
        all.push_back({{"preset", preset}, {"duration", 0.05}, {"rate", 8000}, {"frequency", 300}});
    }
    // "piece" is accepted by both music and sting, so each piece is tried with both.
    for (const char* piece : {"morning", "ride", "zoo", "dusk", "bedtime"}) {
        all.push_back({{"preset", "music"}, {"piece", piece}, {"rate", 8000}});
        all.push_back({{"preset", "sting"}, {"piece", piece}, {"duration", 0.01}});
    }
    for (const json& j : all) {
        auto clip = make(j);
        ASSERT_TRUE(clip);
        // Both values must be read before samples() below; read afterwards, they could no longer
        // show a promise that differs from the result.
        std::size_t frames = clip->frames();
        double seconds = clip->duration();
        EXPECT_GT(frames, 0u) << j.dump();
        EXPECT_EQ(clip->samples().size(), frames) << j.dump();
        // Exact equality is meant: making the samples must not shift the duration even by a
        // rounding error.
        EXPECT_EQ(clip->duration(), seconds) << j.dump();
    }
}

// A loop's last sample runs into its first no harder than its samples run
// into each other anywhere inside it: no click at the seam.
TEST(AudioClip, LoopsJoinWithoutAStep) {
    const json cases[] = {
        {{"preset", "wheels"}},
        {{"preset", "fountain"}},
        {{"preset", "pond"}},
        {{"preset", "city"}},
        {{"preset", "crowd"}},
        {{"preset", "engine"}, {"frequency", 61}},
        {{"preset", "music"}, {"piece", "morning"}},
        {{"preset", "music"}, {"piece", "ride"}},
        {{"preset", "music"}, {"piece", "zoo"}},
        {{"preset", "music"}, {"piece", "dusk"}},
        {{"preset", "music"}, {"piece", "bedtime"}},
    };
    for (const json& j : cases) {
        auto clip = make(j);
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->loopable) << j.dump();
        const auto& s = clip->samples();
        // Largest step between neighbouring samples, used as the yardstick for the seam. It is
        // relative to the clip, so a noisy loop may have a larger jump at its seam than a smooth
        // one.
        float inside = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            inside = std::max(inside, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), inside) << j.dump();
    }
}

// Each place's music is its own tune, and the same tune for the same description.
TEST(AudioClip, EveryPieceIsItsOwn) {
    std::vector<std::vector<float>> made;
    for (const char* piece : {"morning", "ride", "zoo", "dusk", "bedtime"}) {
        // All the pieces share one rate, so a difference comes from the tune and not from
        // resampling. The low rate also keeps the compared vectors small.
        auto clip = make({{"preset", "music"}, {"piece", piece}, {"rate", 8000}});
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->duration(), 10) << piece;  // long enough not to nag
        // Each piece is compared with all those before it, which covers all 10 pairs of the five.
        for (const auto& other : made) EXPECT_NE(clip->samples(), other) << piece;
        made.push_back(clip->samples());
    }
}

// With a device to play through, a clip is made as it is described, and
// comes out the same as one made on first use.
TEST(AudioClip, MadeAsDescribedWhenThereIsADevice) {
    int made = 0;
    // Counts its runs, to show when samples are made. It fills in 8 samples to agree with the 8
    // passed to described().
    auto counting = [&made](std::vector<float>& out) { ++made, out.assign(8, 0.5f); };
    auto lazy = AudioClip::described(8000, false, 8, counting);
    EXPECT_EQ(made, 0);
    AudioClip::make_when_described(true);
    auto eager = AudioClip::described(8000, false, 8, counting);
    const json music = {{"preset", "music"}, {"tempo", 120}};
    auto tune = make(music);
    // Switched off before the checks, so that the make() at the end builds its clip on first use
    // and later tests get the usual behaviour.
    AudioClip::make_when_described(false);
    // Only the eager clip has run the callback. Turning the switch on doesn't reach back to clips
    // described earlier.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(lazy->samples(), eager->samples());
    // Comparing the samples ran the callback for the lazy clip and not again for the eager one: 1
    // + 1 = 2.
    EXPECT_EQ(made, 2);
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->samples(), make(music)->samples());
}

TEST(AudioClip, MusicTempoSetsTheLoopLength) {
    auto slow = make({{"preset", "music"}, {"tempo", 60}});
    ASSERT_TRUE(slow);
    // 16 beats at 60 a minute take one second each.
    EXPECT_NEAR(slow->duration(), 16.0, 0.001);  // four bars of four beats
}

TEST(AudioClip, EngineHumLoopsWithoutASeam) {
    // 97 Hz for 0.73 s is 70.81 cycles, so a wave simply cut at that length would stop partway
    // through a cycle and jump at the seam.
    auto hum = make({{"preset", "engine"}, {"frequency", 97}, {"duration", 0.73}});
    ASSERT_TRUE(hum);
    const auto& s = hum->samples();
    float biggest_step = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        biggest_step = std::max(biggest_step, std::fabs(s[i] - s[i - 1]));
    // Going from the last sample back to the first is no bigger a jump than any step inside.
    EXPECT_LE(std::fabs(s.front() - s.back()), biggest_step * 1.01f);
}

TEST(AudioClip, SparkleSeedChangesThePattern) {
    auto a = make({{"preset", "sparkle"}, {"seed", 1}});
    auto b = make({{"preset", "sparkle"}, {"seed", 2}});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->samples(), b->samples());
}

TEST(AudioClip, RefusesBadDescriptions) {
    // A refusal must return null and also leave an error containing this text, so that the writer
    // of the description can find the faulty key or value.
    struct Bad {
        json j;
        const char* mentions;
    };
    // Unknown keys are refused rather than ignored, which is how the misspelt "lenght" is caught.
    // "zoo" is a real piece, but tone takes none. At a rate of 8000 the highest frequency that can
    // be represented is 4000, so 5000 is refused although the number alone is not out of place.
    const Bad cases[] = {
        {json::array(), "object"},
        {{{"kind", "sound"}}, "preset"},
        {{{"preset", 3}}, "preset"},
        {{{"preset", "kazoo"}}, "kazoo"},
        {{{"preset", "music"}, {"piece", "jazz"}}, "piece"},
        {{{"preset", "tone"}, {"piece", "zoo"}}, "piece"},
        {{{"preset", "tone"}, {"lenght", 1}}, "lenght"},
        {{{"preset", "tone"}, {"duration", "long"}}, "duration"},
        {{{"preset", "tone"}, {"duration", 0}}, "duration"},
        {{{"preset", "tone"}, {"duration", 600}}, "duration"},
        {{{"preset", "tone"}, {"volume", 1.5}}, "volume"},
        {{{"preset", "tone"}, {"rate", 8000}, {"frequency", 5000}}, "frequency"},
        {{{"preset", "tone"}, {"rate", 100}}, "rate"},
    };
    for (const Bad& b : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::from_json(b.j, &error), nullptr) << b.j.dump();
        EXPECT_NE(error.find(b.mentions), std::string::npos) << b.j.dump() << " -> " << error;
    }
    EXPECT_EQ(AudioClip::from_json(json::array(), nullptr), nullptr);  // no error sink is fine
}

}  // namespace
}  // namespace zd
