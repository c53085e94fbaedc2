/*
 * Measures the level of mono samples and writes sample buffers as WAV files. measure_loudness cuts
 * the sound into windows, drops the quiet ones and turns the mean power of the rest into decibels
 * through to_db. write_wav stands apart: it emits the header field by field, then the clamped
 * samples.
 */
#include "engine/audio/audio_meter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zd {

// 1e-12 is -120 dB, the same as kSilentDb, so the floor joins the curve without a step and log10
// never sees zero.
double to_db(double power) {
    return power > 1e-12 ? 10.0 * std::log10(power) : kSilentDb;
}

Loudness measure_loudness(const std::vector<float>& mono, int rate) {
    Loudness out;
    const std::size_t window = std::max<std::size_t>(1, std::size_t(rate) / 20);
    const double gate = std::pow(10.0, -60.0 / 10.0);
    double sum = 0, peak = 0;
    std::size_t sounding = 0;
    for (std::size_t start = 0; start < mono.size(); start += window) {
        std::size_t end = std::min(mono.size(), start + window);
        double power = 0;
        for (std::size_t i = start; i < end; ++i) {
            power += double(mono[i]) * mono[i];
            peak = std::max(peak, double(std::fabs(mono[i])));
        }
        // The last window may be short, so it is averaged over its own length and, below, weighted
        // by it.
        power /= double(end - start);
        if (power > gate) {
            sum += power * double(end - start);
            sounding += end - start;
        }
    }
    out.peak_db = peak > 0 ? 20.0 * std::log10(peak) : kSilentDb;
    if (sounding > 0) out.rms_db = to_db(sum / double(sounding));
    out.sounding_seconds = double(sounding) / rate;
    return out;
}

namespace {
void put16(std::FILE* f, std::uint16_t v) {
    unsigned char b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, std::uint32_t v) {
    unsigned char b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                          std::uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
}  // namespace

bool write_wav(const std::string& path, const float* frames, std::size_t count, int channels,
               int rate, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::uint32_t bytes = std::uint32_t(count * std::size_t(channels) * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size after this field: 4 bytes of WAVE, 24 of format chunk, 8 of data header, then the
    // samples.
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, std::uint16_t(channels));
    put32(f, std::uint32_t(rate));
    put32(f, std::uint32_t(rate * channels * 2));
    put16(f, std::uint16_t(channels * 2));
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (std::size_t i = 0; i < count * std::size_t(channels); ++i) {
        float v = std::clamp(frames[i], -1.0f, 1.0f);
        // Scaling by 32767 maps -1 to -32767 and 1 to 32767, so rounding cannot overflow 16 bits.
        put16(f, std::uint16_t(std::int16_t(std::lround(v * 32767.0f))));
    }
    bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot finish " + path;
    return ok;
}

}  // namespace zd
