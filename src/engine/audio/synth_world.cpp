// Things heard in the world: steps, the bike, the train, water, the city and
// the zoo's crowd, doors and drawers, the till, the camera, the fruit, the
// buttons. Loops are rendered a little past their end and folded
// (fold_loop) so they repeat without a seam.
#include <algorithm>

#include "engine/audio/presets.h"

namespace zd::synth {

namespace {

// A hollow knock: a few resonances struck at once.
void add_knock(std::vector<float>& s, std::size_t start, double f, double decay, double gain,
               int rate) {
    static constexpr double kRatios[] = {1.0, 2.3, 3.9};
    for (std::size_t i = 0; i < at(decay * 6, rate) && start + i < s.size(); ++i) {
        double t = double(i) / rate;
        double v = 0;
        for (int k = 0; k < 3; ++k)
            v += std::sin(kTwoPi * f * kRatios[k] * t) * std::exp(-t * (1 + k) / decay) / (1 + k);
        s[start + i] += float(gain * v * std::min(1.0, t / 0.0015));
    }
}

// A burst of noise through a band, rising in `attack` and falling by e every `decay`.
void add_burst(std::vector<float>& s, std::size_t start, double centre, double q, double attack,
               double decay, double gain, Lcg& rng, int rate) {
    Svf band;
    for (std::size_t i = 0; i < at(attack + decay * 6, rate) && start + i < s.size(); ++i) {
        double t = double(i) / rate;
        s[start + i] +=
            float(gain * perc(t, attack, decay) * band.run(rng.white(), centre, q, rate).band);
    }
}

}  // namespace

void make_step_grass(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Svf soft;
    // Blades giving way: a soft swish with crackles scattered in it.
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double crackle = rng.next() < 0.04 ? rng.white() * 3 : 0;
        double v = soft.run(rng.white() + crackle, p.frequency, 0.7, p.rate).low;
        out[i] = float(v * perc(t, 0.012, 0.035));
    }
    fade_edges(out, std::size_t(p.rate * 0.003));
}

void make_step_paving(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    // Heel, then toe: two hard taps with a dull thump under the first.
    add_burst(out, 0, p.frequency, 1.5, 0.001, 0.012, 1.0, rng, p.rate);
    add_knock(out, 0, 95, 0.02, 0.8, p.rate);
    add_burst(out, at(0.045, p.rate), p.frequency * 1.3, 1.5, 0.001, 0.008, 0.55, rng, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.002));
}

void make_step_wood(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    // A board's hollow knock, and a little give.
    add_knock(out, 0, p.frequency, 0.035, 1.0, p.rate);
    add_burst(out, 0, 2200, 1.0, 0.001, 0.006, 0.5, rng, p.rate);
    add_knock(out, at(0.05, p.rate), p.frequency * 1.4, 0.02, 0.35, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.002));
}

// The bike rolling: the tyres' hum and the freewheel's ticking ("frequency"
// ticks a second); pitch it up with speed.
void make_wheels(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p), extra = at(0.05, p.rate);
    out.assign(n + extra, 0.0f);
    Lcg rng{p.seed};
    Svf tyre;
    double ticks = std::max(1.0, std::round(p.frequency * p.duration));
    double spin = std::max(1.0, std::round(2.0 * p.duration));  // the wheel turning, whole turns
    for (std::size_t i = 0; i < out.size(); ++i) {
        double ph = double(i) / double(n);
        double hum = tyre.run(rng.white(), 260, 0.9, p.rate).low *
                     (0.8 + 0.2 * std::sin(kTwoPi * spin * ph));
        out[i] = float(hum);
    }
    for (double k = 0; k < ticks; ++k)
        add_burst(out, std::size_t(k / ticks * double(n)), 3200, 2.0, 0.0005, 0.004, 0.5, rng,
                  p.rate);
    fold_loop(out, extra);
}

void make_bike_bell(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    // Ring-ring: the thumb's two flicks.
    add_bell(out, 0, p.frequency, 0.25, 1.0, p.rate);
    add_bell(out, at(0.16, p.rate), p.frequency, 0.35, 0.9, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.01));
}

void make_brake(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Phase squeal;
    Svf rub;
    const double len = p.duration;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double f = p.frequency * (1 + 0.01 * std::sin(kTwoPi * 9 * t)) * (1 - 0.05 * t / len);
        double v = 0.6 * std::sin(kTwoPi * squeal.step(f, p.rate)) * (0.6 + 0.4 * rng.next());
        v += rub.run(rng.white(), 900, 1.0, p.rate).band;
        out[i] = float(swell(t, len, 0.04, len * 0.5) * v);
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// The train's steam whistle: toot, toot-oo, a chord of pipes with breath.
void make_whistle(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    static constexpr double kPipes[] = {1.0, 1.26, 1.5};
    const double toots[2][2] = {{0.0, 0.32}, {0.42, p.duration - 0.42}};
    for (const auto& toot : toots) {
        Phase pipe[3];
        Svf breath;
        std::size_t start = at(toot[0], p.rate);
        double len = toot[1];
        for (std::size_t i = 0; i < at(len, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            double bend = 0.96 + 0.04 * std::min(1.0, t / 0.08);  // steam coming up to pressure
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += std::sin(kTwoPi * pipe[k].step(p.frequency * kPipes[k] * bend, p.rate));
            v += 0.5 * breath.run(rng.white(), p.frequency * 1.26, 3.0, p.rate).band;
            out[start + i] += float(swell(t, len, 0.04, 0.12) * v);
        }
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// The fountain: falling water, a hiss full of small splashes.
void make_fountain(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p), extra = at(0.1, p.rate);
    out.assign(n + extra, 0.0f);
    Lcg rng{p.seed};
    Svf sheet, body;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double w = rng.white();
        out[i] = float(0.5 * sheet.run(w, p.frequency, 0.6, p.rate).band +
                       0.35 * body.run(w, p.frequency * 0.3, 0.7, p.rate).low);
    }
    int drops = int(p.duration * 60);
    for (int d = 0; d < drops; ++d) {
        std::size_t start = std::size_t(double(rng.next()) * double(n));
        add_burst(out, start, p.frequency * (1.2 + 2.0 * double(rng.next())), 4.0, 0.001, 0.01,
                  0.6 * double(rng.next()), rng, p.rate);
    }
    fold_loop(out, extra);
}

// The pond: water lapping at the bank, now and then a plop or a bubble.
void make_pond(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p), extra = at(0.1, p.rate);
    out.assign(n + extra, 0.0f);
    Lcg rng{p.seed};
    Svf lap;
    double waves = std::max(1.0, std::round(p.duration / 1.6));  // whole swells in the loop
    for (std::size_t i = 0; i < out.size(); ++i) {
        double ph = double(i) / double(n);
        double swellv = 0.5 + 0.5 * std::sin(kTwoPi * waves * ph);
        out[i] =
            float(0.6 * lap.run(rng.white(), p.frequency * (0.7 + 0.6 * swellv), 1.2, p.rate).band *
                  (0.3 + 0.7 * swellv * swellv));
    }
    int plops = std::max(2, int(p.duration * 1.2));
    for (int k = 0; k < plops; ++k) {
        std::size_t start = std::size_t(double(rng.next()) * double(n));
        double f0 = 250 + 300 * double(rng.next());
        double ph = 0;
        for (std::size_t i = 0; i < at(0.08, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            ph += f0 * (1 + 8 * t) / p.rate;  // a bubble's pitch rises as it closes
            out[start + i] += float(0.7 * std::sin(kTwoPi * ph) * perc(t, 0.002, 0.018));
        }
    }
    fold_loop(out, extra);
}

// The city heard from a garden: a low traffic rumble, a car passing far off.
void make_city(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p), extra = at(0.2, p.rate);
    out.assign(n + extra, 0.0f);
    Lcg rng{p.seed};
    OnePole brown, brown2;
    Svf car;
    Phase engine;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double ph = double(i) / double(n);
        double w = rng.white();
        double rumble = brown2.run(brown.run(w, p.frequency, p.rate), p.frequency, p.rate) * 6;
        // One car across the loop: louder and brighter at its middle.
        double pass = std::pow(std::sin(std::numbers::pi * std::fmod(ph, 1.0)), 4);
        double tyres = car.run(w, 500 + 400 * pass, 0.8, p.rate).band * pass;
        double hum = 0.15 * std::sin(kTwoPi * engine.step(p.frequency * 0.45, p.rate));
        out[i] = float(rumble + 0.5 * tyres + hum);
    }
    fold_loop(out, extra);
}

// The zoo's crowd: many voices talking at once, far enough away that no word
// comes through. Each voice is a buzz through vowels that change per syllable.
void make_crowd(const Params& p, std::vector<float>& out) {
    std::size_t n = frames_for(p), extra = at(0.2, p.rate);
    out.assign(n + extra, 0.0f);
    Lcg rng{p.seed};
    static constexpr double kVowels[5][3] = {{730, 1090, 2440},
                                             {530, 1840, 2480},
                                             {270, 2290, 3010},
                                             {570, 840, 2410},
                                             {440, 1020, 2240}};
    static constexpr double kGain[3] = {1.0, 0.5, 0.2};
    constexpr int kTalkers = 7;
    for (int v = 0; v < kTalkers; ++v) {
        Phase buzz;
        Formants mouth;
        double pitch = p.frequency * (0.7 + 1.1 * double(rng.next()));
        double syllable = 0, syl_len = 0.2;
        int vowel = 0;
        bool talking = true;
        for (std::size_t i = 0; i < out.size(); ++i) {
            double t = double(i) / p.rate;
            if (t >= syllable + syl_len) {
                syllable = t;
                syl_len = 0.12 + 0.18 * double(rng.next());
                vowel = int(rng.next() * 5) % 5;
                talking = rng.next() < 0.8;  // a breath now and then
            }
            double u = (t - syllable) / syl_len;
            double env = talking ? std::sin(std::numbers::pi * u) : 0.0;
            double f = pitch * (1 + 0.08 * std::sin(kTwoPi * 0.7 * t + v));
            double src = buzz.saw(f, p.rate);
            out[i] += float(env * mouth.run(src, kVowels[vowel], kGain, 6.0, p.rate));
        }
    }
    // Far away: the top is gone.
    OnePole air;
    for (float& s : out) s = float(air.run(s, 1800, p.rate));
    fold_loop(out, extra);
}

// A door: the hinge creaks as it swings, the latch knocks at the end.
void make_door(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Svf wood;
    double ph = 0;
    const double creak = p.duration * 0.65;
    for (std::size_t i = 0; i < at(creak, p.rate) && i < out.size(); ++i) {
        double t = double(i) / p.rate;
        // Stick and slip: a pulse train whose rate wanders as the door swings.
        double rate_hz = p.frequency * (0.6 + 0.5 * std::sin(std::numbers::pi * t / creak)) *
                         (1 + 0.1 * rng.white());
        ph += rate_hz / p.rate;
        double pulse = 0;
        if (ph >= 1) {
            ph -= 1;
            pulse = 1;
        }
        out[i] += float(wood.run(pulse * 4, 950, 8.0, p.rate).band * swell(t, creak, 0.05, 0.1));
    }
    add_knock(out, at(creak + 0.04, p.rate), 110, 0.05, 1.2, p.rate);
    add_burst(out, at(creak + 0.04, p.rate), 1800, 1.0, 0.001, 0.01, 0.8, rng, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// A drawer: the runners' rumble, then the stop.
void make_drawer(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Svf runner;
    const double slide = p.duration * 0.6;
    for (std::size_t i = 0; i < at(slide, p.rate) && i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double grain = 0.6 + 0.4 * std::sin(kTwoPi * 31 * t) * (0.5 + 0.5 * double(rng.next()));
        out[i] += float(runner.run(rng.white(), p.frequency, 1.5, p.rate).band * grain *
                        swell(t, slide, 0.03, 0.05));
    }
    add_knock(out, at(slide + 0.02, p.rate), 240, 0.03, 0.9, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// The ticket booth's till: keys, the drawer springing out, the bell.
void make_till(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    for (int k = 0; k < 3; ++k)
        add_burst(out, at(0.01 + 0.09 * k, p.rate), 2500, 2.0, 0.0005, 0.006, 0.6, rng, p.rate);
    Svf rattle;
    std::size_t drawer = at(0.3, p.rate);
    for (std::size_t i = 0; i < at(0.15, p.rate) && drawer + i < out.size(); ++i) {
        double t = double(i) / p.rate;
        out[drawer + i] +=
            float(0.5 * rattle.run(rng.white(), 700, 2.0, p.rate).band * perc(t, 0.01, 0.05));
    }
    add_knock(out, at(0.42, p.rate), 160, 0.02, 0.6, p.rate);
    add_bell(out, at(0.34, p.rate), p.frequency, 0.3, 0.9, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// The camera: the shutter's click-clack.
void make_shutter(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    add_burst(out, 0, p.frequency, 1.2, 0.0005, 0.006, 1.0, rng, p.rate);
    add_knock(out, 0, 420, 0.01, 0.5, p.rate);
    add_burst(out, at(0.085, p.rate), p.frequency * 0.8, 1.2, 0.0005, 0.009, 0.8, rng, p.rate);
    add_knock(out, at(0.085, p.rate), 350, 0.012, 0.4, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.002));
}

// A throw: air swept past, rising and falling.
void make_throw(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    Svf air;
    const double len = p.duration;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        double u = t / len;
        double centre = p.frequency * (0.4 + 1.6 * std::sin(std::numbers::pi * u));
        double env = std::pow(std::sin(std::numbers::pi * std::min(1.0, u)), 2);
        out[i] = float(env * air.run(rng.white(), centre, 2.5, p.rate).band);
    }
    fade_edges(out, std::size_t(p.rate * 0.005));
}

// A bite into fruit: a chomp, then crunching.
void make_bite(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    Lcg rng{p.seed};
    add_knock(out, 0, 140, 0.02, 0.8, p.rate);
    double when = 0.0;
    while (when < p.duration - 0.05) {
        add_burst(out, at(when, p.rate), p.frequency * (0.6 + 0.8 * double(rng.next())), 1.5, 0.001,
                  0.01 + 0.01 * double(rng.next()), 0.5 + 0.5 * double(rng.next()), rng, p.rate);
        when += 0.02 + 0.035 * double(rng.next());
    }
    // The crunch dies away as the bite closes.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] *= float(std::exp(-double(i) / p.rate / (p.duration * 0.5)));
    fade_edges(out, std::size_t(p.rate * 0.003));
}

// A button: a soft round "tock" that drops in pitch, nothing sharp in it.
void make_soft_click(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    double ph = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / p.rate;
        ph += p.frequency * (0.7 + 0.3 * std::exp(-t / 0.01)) / p.rate;
        out[i] = float(std::sin(kTwoPi * ph) * perc(t, 0.002, p.duration * 0.25));
    }
    fade_edges(out, std::size_t(p.rate * 0.002));
}

}  // namespace zd::synth
