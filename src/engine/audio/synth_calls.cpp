// The animals' calls. Each is a sound source (a buzz, a pulse train, noise)
// shaped the way the animal's body shapes it: pitch contours, vowel-like
// formants, roughness, breath.
#include <algorithm>

#include "engine/audio/presets.h"

namespace zd::synth {

std::size_t frames_for(const Params& p) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(p.duration * p.rate)));
}

// The elephant: a brassy blare that leaps up, wavers and sags, with the
// rasp of air forced through a trunk.
void make_trumpet(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Phase car, vib;
    Svf breath;
    const double len = p.duration;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double u = t / len;
        // Up a fifth in the first fifth of the call, then a slow sag.
        double contour = u < 0.18 ? 0.8 + 0.45 * (u / 0.18) : 1.25 - 0.35 * (u - 0.18) / 0.82;
        double f = p.frequency * contour * (1 + 0.025 * vib.sine(7.5, p.rate));
        double env = swell(t, len, 0.06, len * 0.35);
        // FM whose index follows the level: louder is brighter, as in brass.
        double ph = car.step(f, p.rate);
        double v = std::sin(kTwoPi * ph + 4.0 * env * std::sin(kTwoPi * ph));
        v += 0.3 * std::sin(kTwoPi * ph * 0.5);  // the rough undertone
        double air = breath.run(rng.white(), 1800, 2.0, p.rate).band;
        out[i] = float(env * std::tanh(1.6 * v + 0.5 * air));
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// The big cats: a low rattling buzz through an open throat.
void make_growl(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Phase buzz, rattle;
    Formants throat;
    OnePole rumble;
    const double len = p.duration;
    static constexpr double kHz[3] = {420, 950, 2300};
    static constexpr double kGain[3] = {1.0, 0.6, 0.2};
    double jitter = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double u = t / len;
        if (i % 64 == 0) jitter = rng.white() * 0.12;
        double f = p.frequency * (0.9 + 0.25 * std::sin(std::numbers::pi * u)) * (1 + jitter);
        double src = buzz.saw(f, p.rate);
        double am = 0.55 + 0.45 * std::sin(kTwoPi * rattle.step(23 + 6 * u, p.rate));
        double v = throat.run(src, kHz, kGain, 3.0, p.rate) * am;
        v += 0.5 * rumble.run(rng.white(), 300, p.rate) * am;
        out[i] = float(swell(t, len, 0.12, len * 0.4) * std::tanh(2.0 * v));
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// The gorilla: open hands on a hollow chest, faster and faster.
void make_chest_beat(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    double when = 0.02, gap = 0.17;
    for (int beat = 0; when < p.duration - 0.12; ++beat) {
        std::size_t start = at(when, p.rate);
        double f0 = p.frequency * (beat % 2 ? 0.92 : 1.0);  // one hand, then the other
        double gain = 0.75 + 0.25 * double(rng.next());
        Svf slap;
        double ph = 0;
        for (std::size_t i = 0; i < at(0.16, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            // The chest's boom drops in pitch as it rings out.
            double f = f0 * (1 + 0.6 * std::exp(-t / 0.015));
            ph += f / p.rate;
            double boom = std::sin(kTwoPi * ph) * perc(t, 0.002, 0.045);
            double hit = slap.run(rng.white(), 650, 1.2, p.rate).band * perc(t, 0.001, 0.012);
            out[start + i] += float(gain * (boom + 1.5 * hit));
        }
        when += gap;
        gap = std::max(0.085, gap * 0.88);
    }
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// The stags: a long groaning roar, rough and rising, "oh" in the throat.
void make_bellow(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Phase buzz, wobble;
    Formants throat;
    static constexpr double kHz[3] = {380, 760, 2500};
    static constexpr double kGain[3] = {1.0, 0.7, 0.15};
    const double len = p.duration;
    double jitter = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double u = t / len;
        if (i % 48 == 0) jitter = rng.white() * 0.08;
        double f = p.frequency *
                   (0.85 + 0.35 * std::sin(std::numbers::pi * std::min(1.0, u * 1.3))) *
                   (1 + jitter);
        double src = buzz.saw(f, p.rate);
        double v = throat.run(src, kHz, kGain, 4.0, p.rate);
        v *= 0.75 + 0.25 * wobble.sine(5.5, p.rate);
        out[i] = float(swell(t, len, 0.2, len * 0.45) * std::tanh(2.5 * v));
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// The flamingos: nasal honks, two or three in a row, like geese's.
void make_honk(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    static constexpr double kHz[3] = {850, 1350, 2700};
    static constexpr double kGain[3] = {1.0, 0.9, 0.35};
    double when = 0.0;
    for (int h = 0; when < p.duration - 0.2; ++h) {
        double len = 0.16 + 0.06 * double(rng.next());
        double f0 = p.frequency * (h % 2 ? 1.12 : 1.0);
        Phase buzz;
        Formants beak;
        std::size_t start = at(when, p.rate);
        for (std::size_t i = 0; i < at(len, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            double f = f0 * (1 + 0.15 * std::sin(std::numbers::pi * t / len));
            double src = buzz.step(f, p.rate) < 0.3 ? 1.0 : -0.4;  // a narrow pulse: nasal
            double v = beak.run(src, kHz, kGain, 5.0, p.rate);
            out[start + i] += float(swell(t, len, 0.015, 0.05) * std::tanh(1.5 * v));
        }
        when += len + 0.07 + 0.08 * double(rng.next());
    }
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// The crocodiles: a long breathy hiss, swelling, with a low rumble under it.
void make_hiss(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Svf air, chest;
    Phase rumble;
    const double len = p.duration;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double n = rng.white();
        double hiss = air.run(n, p.frequency, 1.2, p.rate).band +
                      0.4 * chest.run(n, p.frequency * 0.4, 0.8, p.rate).high;
        double low = 0.25 * rumble.sine(48, p.rate) * (0.5 + 0.5 * double(rng.next()));
        double env = swell(t, len, 0.18, len * 0.5) * (0.85 + 0.15 * std::sin(kTwoPi * 3 * t));
        out[i] = float(env * (hiss + low));
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// Birdsong: two phrases of chirps and a trill, different for every seed.
void make_birdsong(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    double when = 0.02;
    int chirps = 0;
    while (when < p.duration - 0.15) {
        bool trill = chirps % 5 == 4;
        double len = trill ? 0.25 : 0.05 + 0.07 * double(rng.next());
        double top = p.frequency * (1.0 + 0.6 * double(rng.next()));
        double drop = p.frequency * (0.55 + 0.3 * double(rng.next()));
        Phase ph;
        std::size_t start = at(when, p.rate);
        for (std::size_t i = 0; i < at(len, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            double u = t / len;
            double f = trill ? top * (1 + 0.12 * std::sin(kTwoPi * 38 * t))
                             : drop + (top - drop) * std::fabs(std::cos(std::numbers::pi * u));
            out[start + i] += float(std::sin(kTwoPi * ph.step(f, p.rate)) *
                                    std::sin(std::numbers::pi * u) * (trill ? 0.6 : 1.0));
        }
        ++chirps;
        when += len + (chirps % 4 == 0 ? 0.3 : 0.04 + 0.06 * double(rng.next()));
    }
    fade_edges(out, std::size_t(p.rate * 0.005));
}

}  // namespace zd::synth
