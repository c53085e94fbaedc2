/*
 * Turns a JSON description into a clip whose samples are computed later. parse checks the keys,
 * starts from the named preset's defaults, lays the given values over them and hands
 * AudioClip::described a frame count and a closure. That closure runs once, when the samples are
 * first asked for or at once if early making is switched on: it calls the preset's maker, then
 * scales the result to the asked peak. Until then the clip reports the frame count, so a preset's
 * frames function must agree with the length its maker writes.
 */
#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>

#include "engine/audio/presets.h"

namespace zd {
namespace {

using synth::at;
using synth::fade_edges;
using synth::frames_for;
using synth::kTwoPi;
using synth::Lcg;
using synth::Params;

struct Preset {
    double duration;
    double frequency;
    double volume;
    std::size_t (*frames)(const Params&);  // what make will make, without making it
    synth::Make make;
    bool loopable;
};

// Music lasts four bars of four beats whatever "duration" says; a "piece" eight.
double beat_seconds(const Params& p) {
    return 60.0 / p.tempo;
}
std::size_t music_frames(const Params& p) {
    if (!p.piece.empty()) return synth::piece_frames(p);
    // Sixteen beats at tempo 120 and rate 22050 are 8 s, or 176400 frames. make_music sizes the
    // four-bar loop's buffer with this same function, so the two cannot disagree.
    return std::size_t(std::lround(16 * beat_seconds(p) * p.rate));
}

float peak_of(const std::vector<float>& samples) {
    float pk = 0;
    for (float s : samples) pk = std::max(pk, std::fabs(s));
    return pk;
}

void make_tone(const Params& p, std::vector<float>& out) {
    out.resize(frames_for(p));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(std::sin(kTwoPi * p.frequency * double(i) / p.rate));
    // The sine may stop mid-cycle, and the jump to silence would be heard as a click; 5 ms at
    // 22050 is 110 frames.
    fade_edges(out, std::size_t(p.rate * 0.005));
}

void make_click(const Params& p, std::vector<float>& out) {
    out.resize(frames_for(p));
    Lcg rng{p.seed};
    double len = double(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        // Decays with the position in the clip rather than with time: halfway the level is
        // exp(-4), about 0.018, whether the clip lasts 30 ms or 3 s.
        double env = std::exp(-8.0 * double(i) / len);
        double ping = std::sin(kTwoPi * p.frequency * t);
        double noise = rng.next() * 2.0 - 1.0;
        out[i] = float(env * (0.7 * ping + 0.3 * noise));
    }
    fade_edges(out, std::size_t(p.rate * 0.001));
}

void make_chime(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    synth::add_bell(out, 0, p.frequency, p.duration * 0.3, 1.0, p.rate);
    synth::add_bell(out, std::size_t(p.rate * p.duration * 0.15), p.frequency * 1.5,
                    p.duration * 0.25, 0.7, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.01));
}

void make_sparkle(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    int pings = std::max(3, int(p.duration * 14));
    for (int n = 0; n < pings; ++n) {
        // Each ping draws start, pitch and level from one generator in this order; reordering or
        // adding a draw changes what a given seed sounds like.
        double when = rng.next() * p.duration * 0.8;
        double freq = p.frequency * (1.0 + rng.next());
        synth::add_bell(out, std::size_t(when * p.rate), freq, 0.06, 0.4 + 0.6 * rng.next(),
                        p.rate);
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// There is no edge fade here, unlike in the makers above: it would leave a dip at each repeat. The
// overtones are whole multiples of the base count, so they close at the seam as well.
void make_engine(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p);
    out.resize(n);
    // A whole number of periods fits in the clip, so sample n would equal
    // sample 0 and looping has no seam. The hum's pitch is nudged to fit.
    double periods = std::max(1.0, std::round(p.frequency * double(n) / p.rate));
    double throb = std::max(1.0, std::round(p.duration * 6.0));  // cylinder beat, also whole
    for (std::size_t i = 0; i < n; ++i) {
        double ph = kTwoPi * double(i) / double(n);
        double v = std::sin(ph * periods) + 0.5 * std::sin(ph * periods * 2) +
                   0.3 * std::sin(ph * periods * 3) + 0.15 * std::sin(ph * periods * 5);
        v *= 0.8 + 0.2 * std::sin(ph * throb);
        out[i] = float(v);
    }
}

// Equal temperament from note 69 at 440 Hz, 12 notes to the octave: 60 gives 261.63 Hz and 72
// twice that, before tonic_ratio shifts the whole scale.
double midi_hz(int note, double tonic_ratio) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0) * tonic_ratio;
}

void add_note(std::vector<float>& s, std::size_t start, std::size_t len, double freq, double gain,
              bool bass, int rate) {
    std::size_t attack = std::size_t(rate * 0.01);
    // A third of the note at most, so that a short note is not all fade: at 22050 the cap is 882
    // frames, and a note of 1500 uses 500.
    std::size_t release = std::min(len / 3, std::size_t(rate * 0.04));
    // Starts and lengths are rounded separately, so a last note can reach a frame past the end;
    // the second test cuts it there.
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
        double t = double(i) / rate;
        double env = bass ? 1.0 : std::exp(-t * 3.0);
        if (i < attack) env *= double(i) / double(attack);
        // Falls to 1/release on the last frame, so neither the next note nor the loop's return to
        // the start clicks. With a release of 0 the test never holds, which also avoids dividing
        // by zero.
        if (i + release > len) env *= double(len - i) / double(release);
        double ph = kTwoPi * freq * t;
        double v = bass ? std::sin(ph) + 0.25 * std::sin(3 * ph)
                        : std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.1 * std::sin(4 * ph);
        s[start + i] += float(gain * env * v);
    }
}

void make_music(const Params& p, std::vector<float>& out) {
    if (!p.piece.empty()) return synth::make_piece(p, out);
    struct Note {
        int midi;
        double beats;
    };
    // Four bars in C: up the tonic chord, the subdominant, the dominant, home.
    static const Note kMelody[] = {{64, 1}, {67, 1}, {72, 1},   {67, 1},   {69, 1},
                                   {72, 1}, {69, 1}, {65, 1},   {67, 1},   {71, 1},
                                   {74, 1}, {71, 1}, {72, 1.5}, {67, 0.5}, {72, 2}};
    // Both lists must add up to 16 beats, the length music_frames allots: eight notes of 2 here,
    // and twelve of 1 plus 1.5, 0.5 and 2 above.
    static const Note kBass[] = {{48, 2}, {43, 2}, {41, 2}, {45, 2},
                                 {43, 2}, {38, 2}, {48, 2}, {43, 2}};
    double beat = beat_seconds(p);
    // The notes are written with middle C as tonic, so a frequency of 523.25 gives a ratio of
    // about 2 and lifts the notes an octave.
    double ratio = p.frequency / midi_hz(60, 1.0);
    out.assign(music_frames(p), 0.0f);
    auto lay = [&](const auto& notes, double gain, bool bass) {
        double at = 0;
        for (const Note& n : notes) {
            // Rounding the running beat total, instead of adding up rounded lengths, keeps the
            // error below a frame, so melody and bass stay aligned to the last bar.
            std::size_t start = std::size_t(std::lround(at * beat * p.rate));
            std::size_t len = std::size_t(std::lround(n.beats * beat * p.rate));
            add_note(out, start, len, midi_hz(n.midi, ratio), gain, bass, p.rate);
            at += n.beats;
        }
    };
    lay(kMelody, 0.6, false);
    lay(kBass, 0.35, true);
    // A soft tick on every off-beat keeps it moving.
    Lcg rng{p.seed};
    for (int b = 0; b < 16; ++b) {
        std::size_t start = std::size_t(std::lround((b + 0.5) * beat * p.rate));
        std::size_t len = std::size_t(p.rate * 0.03);
        for (std::size_t i = 0; i < len && start + i < out.size(); ++i)
            out[start + i] += float(0.08 * (rng.next() * 2 - 1) * (1.0 - double(i) / len));
    }
}

// Sorted by name, which is also the order error messages list them in. The 0 for music's duration
// has no effect on the four-bar loop, whose length comes from the tempo.
const std::map<std::string, Preset, std::less<>>& presets() {
    static const std::map<std::string, Preset, std::less<>> table = {
        {"tone", {0.5, 440, 0.5, frames_for, make_tone, false}},
        {"click", {0.03, 1800, 0.6, frames_for, make_click, false}},
        {"chime", {0.8, 880, 0.5, frames_for, make_chime, false}},
        {"sparkle", {0.6, 2000, 0.4, frames_for, make_sparkle, false}},
        {"engine", {1.0, 60, 0.5, frames_for, make_engine, true}},
        {"music", {0, 261.63, 0.4, music_frames, make_music, true}},
        // The animals ("frequency": the voice's pitch, or the hiss's band).
        {"trumpet", {1.3, 420, 0.8, frames_for, synth::make_trumpet, false}},
        {"growl", {1.3, 70, 0.8, frames_for, synth::make_growl, false}},
        {"chest_beat", {1.4, 120, 0.8, frames_for, synth::make_chest_beat, false}},
        {"bellow", {1.6, 115, 0.8, frames_for, synth::make_bellow, false}},
        {"honk", {1.0, 360, 0.7, frames_for, synth::make_honk, false}},
        {"hiss", {1.3, 4200, 0.6, frames_for, synth::make_hiss, false}},
        {"birdsong", {2.0, 3000, 0.5, frames_for, synth::make_birdsong, false}},
        // The world.
        {"step_grass", {0.16, 1800, 0.35, frames_for, synth::make_step_grass, false}},
        {"step_paving", {0.12, 2600, 0.35, frames_for, synth::make_step_paving, false}},
        {"step_wood", {0.16, 190, 0.4, frames_for, synth::make_step_wood, false}},
        {"wheels", {1.0, 14, 0.4, frames_for, synth::make_wheels, true}},
        {"bike_bell", {0.9, 1700, 0.6, frames_for, synth::make_bike_bell, false}},
        {"brake", {0.7, 2600, 0.4, frames_for, synth::make_brake, false}},
        {"whistle", {1.5, 580, 0.7, frames_for, synth::make_whistle, false}},
        {"fountain", {4.0, 2200, 0.5, frames_for, synth::make_fountain, true}},
        {"pond", {6.0, 700, 0.5, frames_for, synth::make_pond, true}},
        {"city", {6.0, 120, 0.4, frames_for, synth::make_city, true}},
        {"crowd", {6.0, 150, 0.4, frames_for, synth::make_crowd, true}},
        {"door", {0.8, 70, 0.6, frames_for, synth::make_door, false}},
        {"drawer", {0.55, 500, 0.5, frames_for, synth::make_drawer, false}},
        {"till", {1.0, 1500, 0.6, frames_for, synth::make_till, false}},
        {"shutter", {0.25, 3000, 0.6, frames_for, synth::make_shutter, false}},
        {"throw", {0.4, 900, 0.5, frames_for, synth::make_throw, false}},
        {"bite", {0.35, 2200, 0.6, frames_for, synth::make_bite, false}},
        {"soft_click", {0.06, 1000, 0.4, frames_for, synth::make_soft_click, false}},
        // Moments ("piece" picks the sting's tune; "frequency" the fanfares' key).
        {"sting", {1.6, 0, 0.6, frames_for, synth::make_sting, false}},
        {"fanfare", {1.1, 523.25, 0.6, frames_for, synth::make_fanfare, false}},
        {"win", {2.6, 523.25, 0.7, frames_for, synth::make_win, false}},
        {"fail", {1.5, 330, 0.5, frames_for, synth::make_fail, false}},
    };
    return table;
}

// Reads an optional number. A missing key succeeds and leaves out alone, so the caller's default
// survives without a range check: sting's default frequency of 0 stands although a given one must
// be at least 1.
bool read_number(const nlohmann::json& j, const char* key, double lo, double hi, double& out,
                 std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) {
        error = fmt::format("sound: \"{}\" must be a number", key);
        return false;
    }
    double v = it->get<double>();
    if (!(v >= lo && v <= hi)) {  // also refuses NaN
        error = fmt::format("sound: \"{}\" is {} but must be between {} and {}", key, v, lo, hi);
        return false;
    }
    out = v;
    return true;
}

std::shared_ptr<AudioClip> parse(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "sound: the description must be an object";
        return nullptr;
    }
    // Unknown keys are refused so that a misspelt one does not silently leave a default in place.
    static const char* const kKeys[] = {"kind", "preset", "duration", "frequency", "volume",
                                        "rate", "seed",   "tempo",    "piece"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kKeys), std::end(kKeys),
                         [&](const char* k) { return it.key() == k; }) == std::end(kKeys)) {
            error = fmt::format("sound: unknown key \"{}\"", it.key());
            return nullptr;
        }
    std::string names;
    for (const auto& [name, _] : presets()) names += (names.empty() ? "" : ", ") + name;
    auto pit = j.find("preset");
    if (pit == j.end() || !pit->is_string()) {
        error = "sound: \"preset\" must name one of " + names;
        return nullptr;
    }
    auto preset = presets().find(pit->get<std::string>());
    if (preset == presets().end()) {
        error = fmt::format("sound: unknown preset \"{}\" ({})", pit->get<std::string>(), names);
        return nullptr;
    }
    Params p;
    p.preset = preset->first;
    p.duration = preset->second.duration;
    p.frequency = preset->second.frequency;
    p.volume = preset->second.volume;
    double rate = p.rate, seed = p.seed;
    // Must come before the frequency, whose upper limit is half of it: at 22050 a given frequency
    // may reach 11025.
    if (!read_number(j, "rate", 8000, 96000, rate, error)) return nullptr;
    p.rate = int(rate);
    if (!read_number(j, "duration", 0.001, 30, p.duration, error) ||
        !read_number(j, "frequency", 1, p.rate / 2.0, p.frequency, error) ||
        !read_number(j, "volume", 0, 1, p.volume, error) ||
        !read_number(j, "seed", 0, 4294967295.0, seed, error) ||
        !read_number(j, "tempo", 30, 300, p.tempo, error))
        return nullptr;
    p.seed = std::uint32_t(seed);
    if (auto it = j.find("piece"); it != j.end()) {
        if (!it->is_string() || !synth::known_piece(it->get<std::string>())) {
            error = "sound: \"piece\" must name one of morning, ride, zoo, dusk, bedtime";
            return nullptr;
        }
        if (p.preset != "music" && p.preset != "sting") {
            error = "sound: only \"music\" and \"sting\" take a \"piece\"";
            return nullptr;
        }
        p.piece = it->get<std::string>();
    }
    // Only sting gets a default; for music an empty piece selects the four-bar loop.
    if (p.preset == "sting" && p.piece.empty()) p.piece = "morning";

    // The frame count is fixed now, from the same p the maker will get. The closure holds p and
    // the maker by value because it may run long after parse returns.
    return AudioClip::described(p.rate, preset->second.loopable, preset->second.frames(p),
                                [p, make = preset->second.make](std::vector<float>& out) {
                                    make(p, out);
                                    // Scale to the asked loudness, so that "volume" means the same
                                    // for every preset.
                                    float pk = peak_of(out);
                                    // A silent clip has no peak to divide by and stays silent.
                                    // Otherwise a peak of 1.6 with volume 0.4 multiplies each
                                    // sample by 0.25.
                                    if (pk > 0)
                                        for (float& s : out) s = float(s * p.volume / pk);
                                });
}

}  // namespace

float AudioClip::peak() const {
    return peak_of(samples());
}

namespace {
bool g_make_when_described = false;  // main thread only, like the samples
}  // namespace

// Acts on clips described from now on; earlier ones still wait for their first use.
void AudioClip::make_when_described(bool on) {
    g_make_when_described = on;
}

// frames has to be the size make leaves the vector at: frames() answers with it before the samples
// exist and with their real size afterwards.
std::shared_ptr<AudioClip> AudioClip::described(int rate, bool loopable, std::size_t frames,
                                                std::function<void(std::vector<float>&)> make) {
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = rate;
    clip->loopable = loopable;
    clip->frames_ = frames;
    clip->make_ = std::move(make);
    if (g_make_when_described) clip->make_samples();
    return clip;
}

void AudioClip::make_samples() const {
    auto make = std::move(make_);
    // A moved-from std::function may still hold something, and samples() and frames() take an
    // empty make_ as the sign that the samples exist. Clearing it before the call also frees the
    // captured parameters once the local goes.
    make_ = nullptr;
    make(samples_);
}

std::shared_ptr<AudioClip> AudioClip::from_json(const nlohmann::json& j, std::string* error) {
    // A local string lets parse write its message freely; the caller's pointer may be null and is
    // only written on failure.
    std::string err;
    std::shared_ptr<AudioClip> clip;
    try {
        clip = parse(j, err);
    } catch (const std::exception& e) {  // allocation failure: report, never crash a load
        err = fmt::format("sound: {}", e.what());
        clip = nullptr;
    }
    if (!clip && error) *error = err;
    return clip;
}

}  // namespace zd
