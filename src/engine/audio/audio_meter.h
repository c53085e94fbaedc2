#pragma once
// Measuring sound the way the game's checks and tools do, and writing it out.
//
// Levels are RMS in dBFS, where a full-scale square wave is 0 dB (a
// full-scale sine is -3 dB). A clip's loudness counts only its sounding part:
// the 50 ms windows above -60 dBFS, power-averaged, so a short call is not
// made quieter by the silence after it.
#include <cstddef>
#include <string>
#include <vector>

namespace zd {

inline constexpr double kSilentDb = -120;  // what silence measures as

double to_db(double power);  // mean square to dBFS; kSilentDb for none

struct Loudness {
    double rms_db = kSilentDb;  // over the sounding windows
    double peak_db = kSilentDb;
    double sounding_seconds = 0;
};

Loudness measure_loudness(const std::vector<float>& mono, int rate);

// A 16-bit PCM WAV file of interleaved frames. False (with error set) when it cannot be written.
bool write_wav(const std::string& path, const float* frames, std::size_t count, int channels,
               int rate, std::string& error);

}  // namespace zd
