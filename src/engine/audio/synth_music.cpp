// The music: a loop for each place of the day, written as eight bars in a
// small tracker notation, and the short pieces for moments (stings,
// fanfares, the fail). A piece's notes that ring past its end are laid over
// its start, so the loop joins as if it had been playing all along.
//
// Melodies are one token an eighth note: a scale degree (1 the tonic, 8 the
// octave above, up to 15), "-" to hold the note before, "." for a rest;
// "|" between bars is only for the eye. Bass lines are the same over the
// chord of the bar (1 its root, 3 its third, 5 its fifth, 8 the root above).
#include <algorithm>
#include <map>
#include <string_view>

#include "engine/audio/presets.h"

namespace zd::synth {

namespace {

enum class Voice { Mallet, Pluck, Keys, MusicBox, Brass };

struct Piece {
    double tempo;
    int tonic;  // midi note of the tonic
    Voice lead;
    int chords[8];  // the scale degree each bar's triad stands on
    const char* melody;
    const char* bass;  // one bar, repeated
    const char* kick;  // sixteen steps a bar, "x" to hit
    const char* snare;
    const char* hat;
    double pad;  // how loud the held chords are under it all
};

const std::map<std::string, Piece, std::less<>>& pieces() {
    static const std::map<std::string, Piece, std::less<>> table = {
        // The house in the morning: light, a marimba over a soft pad.
        {"morning",
         {96,
          65,
          Voice::Mallet,
          {1, 6, 4, 5, 1, 6, 2, 5},
          "5 - 3 - 5 6 5 3 | 6 - 8 - 6 5 3 - | 4 - 6 - 8 - 6 4 | 5 - - - 7 - 5 - |"
          "5 - 3 - 5 6 5 3 | 6 - 8 - 9 8 6 - | 2 - 4 6 5 4 2 - | 7 - 5 - 2 - 5 -",
          "1 - . 5 8 - 5 .",
          "x.......x.......",
          "................",
          "..x...x...x...x.",
          0.25}},
        // The ride: bright, bouncing, with a beat.
        {"ride",
         {126,
          67,
          Voice::Pluck,
          {1, 5, 6, 4, 1, 5, 4, 5},
          "1 3 5 3 8 - 5 - | 7 5 2 5 7 - 5 - | 6 8 10 8 6 - 3 - | 4 6 8 6 4 - 6 - |"
          "1 3 5 3 8 - 10 - | 9 7 5 7 9 - 7 - | 8 6 4 6 8 - 6 - | 7 - 5 - 2 - 5 -",
          "1 1 8 1 5 1 8 5",
          "x...x...x...x...",
          "....x.......x...",
          "x.x.x.x.x.x.x.xx",
          0.15}},
        // The zoo: playful xylophone over an oom-pah.
        {"zoo",
         {112,
          60,
          Voice::Mallet,
          {1, 1, 4, 4, 5, 5, 1, 1},
          "3 5 8 5 3 5 8 - | 10 8 5 3 5 - - - | 4 6 8 6 4 6 8 - | 11 10 8 6 8 - - - |"
          "7 5 2 5 7 9 7 5 | 9 7 5 7 9 - 11 - | 10 8 5 8 10 - 8 - | 8 - 5 - 3 - 5 -",
          "1 . 5 . 1 . 5 .",
          "x.......x.......",
          "....x.......x...",
          "x.xxx.xxx.xxx.xx",
          0.2}},
        // The ride home at dusk: slower, warm keys, a brushed beat.
        {"dusk",
         {88,
          62,
          Voice::Keys,
          {1, 3, 4, 1, 6, 4, 2, 5},
          "5 - - 6 5 - 3 - | 5 - - 3 7 - - - | 6 - - 8 6 - 4 - | 3 - - - 5 - - - |"
          "3 - - 5 8 - 6 - | 6 - - 5 4 - 6 - | 4 - - 2 6 - 4 - | 5 - - - 7 - - -",
          "1 - - 5 1 - 5 -",
          "x.......x.x.....",
          "....x.......x...",
          "x...x...x...x...",
          0.35}},
        // Bedtime: a music box over held chords, nothing to keep anyone awake.
        {"bedtime",
         {66,
          65,
          Voice::MusicBox,
          {1, 4, 1, 5, 6, 4, 1, 5},
          "8 - 5 - 6 - 5 - | 6 - 8 - 6 - - - | 5 - 3 - 5 - 8 - | 7 - - - 5 - - - |"
          "6 - 8 - 10 - 8 - | 8 - 6 - 4 - 6 - | 5 - 3 - 2 - 3 - | 2 - - - 5 - - -",
          "1 - - - 5 - - -",
          "................",
          "................",
          "................",
          0.45}},
    };
    return table;
}

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

// A scale degree (1-based, may pass the octave) as a midi note.
int degree_note(int tonic, int degree) {
    int d = degree - 1;
    int octave = d >= 0 ? d / 7 : -((6 - d) / 7);
    return tonic + 12 * octave + kMajor[((d % 7) + 7) % 7];
}

double midi_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Token {
    int value;   // 0 rest
    int length;  // in steps
};

// "5 - 3 ." -> {5, 2}, {3, 1}, {0, 1}
std::vector<Token> read_line(std::string_view text) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '|') {
            ++i;
            continue;
        }
        if (c == '-') {
            if (!out.empty()) ++out.back().length;
            ++i;
            continue;
        }
        if (c == '.') {
            out.push_back({0, 1});
            ++i;
            continue;
        }
        int v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
        out.push_back({v, 1});
    }
    return out;
}

void add_voice_note(std::vector<float>& s, std::size_t start, std::size_t len, double hz,
                    double gain, Voice v, int rate) {
    switch (v) {
        case Voice::Mallet:
            add_fm_note(s, start, len + std::size_t(rate * 0.3), hz, gain, 4.0, 1.6, 0.28, rate);
            break;
        case Voice::Pluck:
            add_fm_note(s, start, len + std::size_t(rate * 0.15), hz, gain, 1.0, 2.2, 0.22, rate);
            break;
        case Voice::Keys:
            add_fm_note(s, start, len + std::size_t(rate * 0.4), hz, gain, 1.0, 1.2, 0.7, rate);
            add_fm_note(s, start, std::size_t(rate * 0.1), hz, gain * 0.15, 14.0, 0.5, 0.04, rate);
            break;
        case Voice::MusicBox:
            add_bell(s, start, hz, 0.6, gain, rate);
            break;
        case Voice::Brass: {
            std::size_t end = std::min(s.size(), start + len);
            for (std::size_t i = start; i < end; ++i) {
                double t = double(i - start) / rate;
                double tl = double(len) / rate;
                double env = swell(t, tl, 0.03, std::min(0.08, tl * 0.3));
                double ph = hz * t;
                double val = std::sin(kTwoPi * ph + 2.5 * env * std::sin(kTwoPi * ph));
                s[i] += float(gain * env * val);
            }
            break;
        }
    }
}

void add_bass(std::vector<float>& s, std::size_t start, std::size_t len, double hz, double gain,
              int rate) {
    std::size_t end = std::min(s.size(), start + len);
    std::size_t release = std::max<std::size_t>(1, std::min(len / 3, std::size_t(rate * 0.04)));
    for (std::size_t i = start; i < end; ++i) {
        double t = double(i - start) / rate;
        double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.9);
        if (end - i < release) env *= double(end - i) / double(release);
        double ph = kTwoPi * hz * t;
        s[i] +=
            float(gain * env * (std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph)));
    }
}

void add_pad(std::vector<float>& s, std::size_t start, std::size_t len, const double (&hz)[3],
             double gain, int rate) {
    std::size_t end = std::min(s.size(), start + len);
    double tl = double(len) / rate;
    for (std::size_t i = start; i < end; ++i) {
        double t = double(i - start) / rate;
        double env = swell(t, tl, tl * 0.3, tl * 0.3);
        double v = 0;
        for (double f : hz) v += std::sin(kTwoPi * f * t) + 0.2 * std::sin(kTwoPi * f * 2.003 * t);
        s[i] += float(gain * env * v / 3);
    }
}

void add_drum(std::vector<float>& s, std::size_t start, char kind, Lcg& rng, int rate) {
    Svf band;
    double ph = 0;
    std::size_t len = std::size_t(rate * (kind == 'k' ? 0.18 : kind == 's' ? 0.12 : 0.03));
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
        double t = double(i) / rate;
        double v = 0;
        if (kind == 'k') {
            ph += (50 + 90 * std::exp(-t / 0.02)) / rate;
            v = std::sin(kTwoPi * ph) * perc(t, 0.002, 0.06);
        } else if (kind == 's') {
            v = 0.5 * band.run(rng.white(), 1800, 0.8, rate).band * perc(t, 0.001, 0.035);
        } else {
            v = 0.25 * band.run(rng.white(), 7000, 1.0, rate).high * perc(t, 0.001, 0.008);
        }
        s[start + i] += float(v);
    }
}

// Whatever rang past the loop's end sounds over its start.
void wrap_tail(std::vector<float>& s, std::size_t n) {
    for (std::size_t i = n; i < s.size(); ++i) s[i % n] += s[i];
    s.resize(n);
}

const Piece& piece_of(const Params& p) {
    auto it = pieces().find(p.piece);
    return it != pieces().end() ? it->second : pieces().at("morning");
}

double step_seconds(const Piece& pc) {
    return 60.0 / pc.tempo / 2.0;
}  // an eighth

}  // namespace

bool known_piece(const std::string& piece) {
    return pieces().count(piece) > 0;
}

std::size_t piece_frames(const Params& p) {
    const Piece& pc = piece_of(p);
    return std::size_t(std::lround(8 * 8 * step_seconds(pc) * p.rate));
}

void make_piece(const Params& p, std::vector<float>& out) {
    const Piece& pc = piece_of(p);
    const double step = step_seconds(pc);
    const std::size_t n = piece_frames(p);
    out.assign(n + std::size_t(p.rate * 3), 0.0f);
    auto sample_at = [&](double steps) { return std::size_t(std::lround(steps * step * p.rate)); };
    // The melody.
    double pos = 0;
    for (const Token& tk : read_line(pc.melody)) {
        if (tk.value > 0)
            add_voice_note(out, sample_at(pos), sample_at(tk.length),
                           midi_hz(degree_note(pc.tonic, tk.value) + 12), 0.5, pc.lead, p.rate);
        pos += tk.length;
    }
    // Per bar: the bass under the bar's chord, the pad holding the chord.
    std::vector<Token> bass = read_line(pc.bass);
    for (int bar = 0; bar < 8; ++bar) {
        int root = pc.chords[bar];
        double chord[3];
        for (int k = 0; k < 3; ++k) chord[k] = midi_hz(degree_note(pc.tonic, root + 2 * k));
        if (pc.pad > 0) add_pad(out, sample_at(bar * 8), sample_at(8), chord, pc.pad, p.rate);
        double bpos = bar * 8;
        for (const Token& tk : bass) {
            if (tk.value > 0) {
                int d = root + (tk.value == 3 ? 2 : tk.value == 5 ? 4 : tk.value == 8 ? 7 : 0);
                add_bass(out, sample_at(bpos), sample_at(tk.length),
                         midi_hz(degree_note(pc.tonic, d) - 24), 0.45, p.rate);
            }
            bpos += tk.length;
        }
    }
    // The drums, two sixteenths a melody step.
    Lcg rng{p.seed};
    for (int bar = 0; bar < 8; ++bar)
        for (int k = 0; k < 16; ++k) {
            std::size_t at16 = sample_at(bar * 8 + k * 0.5);
            if (pc.kick[k] == 'x') add_drum(out, at16, 'k', rng, p.rate);
            if (pc.snare[k] == 'x') add_drum(out, at16, 's', rng, p.rate);
            if (pc.hat[k] == 'x') add_drum(out, at16, 'h', rng, p.rate);
        }
    wrap_tail(out, n);
}

// A sting: the piece's voice running up its tonic chord to a held top note.
void make_sting(const Params& p, std::vector<float>& out) {
    const Piece& pc = piece_of(p);
    out.assign(frames_for(p), 0.0f);
    static constexpr int kRun[] = {1, 3, 5, 8, 10, 12};
    const double gap = std::min(0.09, p.duration / 12);
    for (int k = 0; k < 6; ++k)
        add_voice_note(out, at(k * gap, p.rate), at(k < 5 ? gap : p.duration * 0.5, p.rate),
                       midi_hz(degree_note(pc.tonic, kRun[k]) + 12), k < 5 ? 0.6 : 0.9, pc.lead,
                       p.rate);
    double chord[3];
    for (int k = 0; k < 3; ++k) chord[k] = midi_hz(degree_note(pc.tonic, 1 + 2 * k));
    add_pad(out, at(5 * gap, p.rate), out.size() - std::min(out.size(), at(5 * gap, p.rate)), chord,
            0.4, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// A task done: a bright little brass call up the chord.
void make_fanfare(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    const double root = p.frequency;
    static constexpr double kSteps[] = {0, 4, 7, 12};
    const double note = std::min(0.12, p.duration / 8);
    for (int k = 0; k < 4; ++k) {
        double hz = root * std::pow(2.0, kSteps[k] / 12.0);
        add_voice_note(out, at(k * note, p.rate),
                       at(k < 3 ? note * 0.9 : p.duration - 3 * note - 0.05, p.rate), hz, 0.7,
                       Voice::Brass, p.rate);
    }
    add_bell(out, at(3 * note, p.rate), root * 4, 0.3, 0.25, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.01));
}

// A chapter won: the call, a triplet, and the whole chord held with a roll of bells.
void make_win(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    const double root = p.frequency;
    struct N {
        double at, len, semis;
    };
    static constexpr N kNotes[] = {{0.0, 0.14, -5}, {0.16, 0.14, 0}, {0.32, 0.14, 4},
                                   {0.48, 0.3, 7},  {0.8, 0.1, 4},   {0.92, 0.1, 7}};
    for (const N& n : kNotes)
        add_voice_note(out, at(n.at, p.rate), at(n.len, p.rate),
                       root * std::pow(2.0, n.semis / 12.0), 0.7, Voice::Brass, p.rate);
    const double hold = 1.04;
    for (double semis : {0.0, 4.0, 7.0, 12.0})
        add_voice_note(out, at(hold, p.rate), at(p.duration - hold - 0.1, p.rate),
                       root * std::pow(2.0, semis / 12.0), 0.35, Voice::Brass, p.rate);
    for (int k = 0; k < 6; ++k)
        add_bell(out, at(hold + 0.07 * k, p.rate), root * (4 + k % 3), 0.4, 0.15, p.rate);
    fade_edges(out, std::size_t(p.rate * 0.02));
}

// Not this time: a friendly "wah wah wah waah", falling, never harsh.
void make_fail(const Params& p, std::vector<float>& out) {
    out.assign(frames_for(p), 0.0f);
    static constexpr double kSemis[] = {0, -1, -2, -3};
    const double note = p.duration / 5;
    for (int k = 0; k < 4; ++k) {
        double len = k < 3 ? note * 0.9 : note * 2;
        std::size_t start = at(k * note, p.rate);
        double hz = p.frequency * std::pow(2.0, kSemis[k] / 12.0);
        Phase ph;
        Svf mute;
        for (std::size_t i = 0; i < at(len, p.rate) && start + i < out.size(); ++i) {
            double t = double(i) / p.rate;
            double droop = k == 3 ? 1 - 0.06 * t / len : 1.0;
            double f = hz * droop * (1 + (k == 3 ? 0.02 * std::sin(kTwoPi * 5 * t) : 0));
            double src = ph.saw(f, p.rate);
            // The mute opening and closing: the "wah".
            double open = std::sin(std::numbers::pi * std::min(1.0, t / len));
            out[start + i] += float(swell(t, len, 0.02, 0.06) *
                                    mute.run(src, 400 + 1400 * open, 3.0, p.rate).band);
        }
    }
    fade_edges(out, std::size_t(p.rate * 0.01));
}

}  // namespace zd::synth
