/*
 * Mixes bell and FM notes into a caller's sample buffer and tidies the buffer's ends. The note
 * makers add to what is already there, so notes may overlap, and they cut off at the buffer's end
 * instead of growing it. The edge fade and the loop fold then rework the finished buffer in place.
 */
#include "engine/audio/synth.h"

#include <algorithm>

namespace zd::synth {

void add_bell(std::vector<float>& s, std::size_t start, double freq, double decay_seconds,
              double gain, int rate) {
    static constexpr double kRatios[] = {1.0, 2.76, 5.40};
    static constexpr double kGains[] = {1.0, 0.45, 0.2};
    std::size_t attack = std::size_t(rate * 0.003);
    // Past about seven decays nothing is left to hear.
    std::size_t end = std::min(s.size(), start + std::size_t(decay_seconds * 7 * rate) + attack);
    for (std::size_t i = start; i < end; ++i) {
        double t = double(i - start) / rate;
        double env = std::exp(-t / decay_seconds);
        if (i - start < attack) env *= double(i - start) / double(attack);
        double v = 0;
        // Higher partials get an extra decay, so the ring mellows towards its fundamental.
        for (int k = 0; k < 3; ++k)
            v += kGains[k] * std::sin(kTwoPi * freq * kRatios[k] * t) * std::exp(-t * k * 2.0);
        s[i] += float(gain * env * v);
    }
}

void add_fm_note(std::vector<float>& s, std::size_t start, std::size_t len, double freq,
                 double gain, double ratio, double index, double decay, int rate) {
    std::size_t attack = std::max<std::size_t>(1, std::size_t(rate * 0.004));
    // At most a third of the note, and at least 1 because it divides below: len 300 at rate 22050
    // gives 100, not 1102.
    std::size_t release = std::max<std::size_t>(1, std::min(len / 3, std::size_t(rate * 0.05)));
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
        double t = double(i) / rate;
        double env = std::exp(-t / decay);
        if (i < attack) env *= double(i) / double(attack);
        if (i + release > len) env *= double(len - i) / double(release);
        double mod = index * env * std::sin(kTwoPi * freq * ratio * t);
        s[start + i] += float(gain * env * std::sin(kTwoPi * freq * t + mod));
    }
}

void fade_edges(std::vector<float>& s, std::size_t fade) {
    // Capped at half, so the two ramps never overlap.
    fade = std::min(fade, s.size() / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

void fold_loop(std::vector<float>& s, std::size_t extra) {
    extra = std::min(extra, s.size() - 1);
    std::size_t n = s.size() - extra;
    // The tail carries on where the loop ends; it fades out over the start
    // while the start fades in, so sample n-1 runs into sample 0 smoothly.
    std::size_t blend = std::min(extra, n);
    // With 10 samples and extra 4, n is 6: s[0] becomes the old s[6], which followed s[5].
    for (std::size_t i = 0; i < blend; ++i) {
        double g = double(i) / double(blend);
        s[i] = float(s[i] * g + s[n + i] * (1 - g));
    }
    s.resize(n);
}

}  // namespace zd::synth
