#pragma once
// The few pieces every procedural clip is built from: seeded noise,
// envelopes, a filter that may sweep per sample, FM and bell partials. All of
// it is plain arithmetic on doubles in a fixed order, so a description gives
// the same samples on every platform.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace zd::synth {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// What a sound description says, with the preset's defaults filled in.
struct Params {
    std::string preset;
    std::string piece;    // music and stings: which tune
    double duration = 0;  // 0 = the preset's own
    double frequency = 0;
    double volume = 0;
    int rate = 22050;
    std::uint32_t seed = 1;
    double tempo = 120;
};

// Deterministic on every platform, unlike std::uniform_real_distribution.
struct Lcg {
    std::uint32_t state;
    float next() {  // 0..1
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    double white() { return double(next()) * 2.0 - 1.0; }  // -1..1
    double range(double lo, double hi) { return lo + (hi - lo) * double(next()); }
};

// Rises linearly over `attack` seconds, then falls by e every `decay` seconds.
inline double perc(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack, hold at 1, release: 0 outside [0, len].
inline double swell(double t, double len, double attack, double release) {
    if (t < 0 || t > len) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double r = release > 0 ? std::min(1.0, (len - t) / release) : 1.0;
    return std::min(a, r);
}

// A state-variable filter that stays stable at any cutoff, so a sweep may
// move it every sample.
struct Svf {
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out run(double x, double cutoff, double q, int rate) {
        // The coefficients are worked out again only when the filter moves
        // (most hold still for a whole clip or syllable): the same values.
        if (cutoff != cutoff_ || q != q_ || rate != rate_) {
            cutoff_ = cutoff, q_ = q, rate_ = rate;
            double g = std::tan(std::numbers::pi * std::clamp(cutoff, 10.0, rate * 0.49) / rate);
            k = 1.0 / std::max(q, 0.05);
            a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        }
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }

  private:
    double cutoff_ = -1, q_ = -1;
    int rate_ = 0;
    double k = 0, a1 = 0, a2 = 0, a3 = 0;
};

// One pole: a gentle low-pass (call with the sample, get the smoothed value).
struct OnePole {
    double y = 0;
    double run(double x, double cutoff, int rate) {
        double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
        y += a * (x - y);
        return y;
    }
};

// A vowel: three formant bands that a buzzy source is pushed through.
struct Formants {
    Svf f[3];
    double run(double x, const double (&hz)[3], const double (&gain)[3], double q, int rate) {
        double v = 0;
        for (int i = 0; i < 3; ++i) v += gain[i] * f[i].run(x, hz[i], q, rate).band;
        return v;
    }
};

// An oscillator whose frequency may change every sample without a click.
struct Phase {
    double ph = 0;
    double step(double hz, int rate) {
        ph += hz / rate;
        ph -= std::floor(ph);
        return ph;
    }
    double sine(double hz, int rate) { return std::sin(kTwoPi * step(hz, rate)); }
    // A band-limited-enough saw for the low voices it is used for.
    double saw(double hz, int rate) { return 2.0 * step(hz, rate) - 1.0; }
};

// Adds a struck bell (inharmonic partials, so it rings like metal) at `start`.
void add_bell(std::vector<float>& s, std::size_t start, double freq, double decay_seconds,
              double gain, int rate);

// Adds a plucked or mallet note: two-operator FM whose brightness dies with it.
// ratio: the modulator's frequency over the carrier's; index: how bright at the strike.
void add_fm_note(std::vector<float>& s, std::size_t start, std::size_t len, double freq,
                 double gain, double ratio, double index, double decay, int rate);

// A short linear fade at both ends so that a clip never starts or stops on a step.
void fade_edges(std::vector<float>& s, std::size_t fade);

// A clip rendered `extra` samples past its end: the extra is cross-faded into
// the start and dropped, so the clip loops without a seam.
void fold_loop(std::vector<float>& s, std::size_t extra);

// Seconds to samples.
inline std::size_t at(double seconds, int rate) {
    return seconds <= 0 ? 0 : std::size_t(std::lround(seconds * rate));
}

}  // namespace zd::synth
