// Feeds arbitrary bytes to the JPEG decoder under a small memory budget.
// Any crash or sanitizer report is a bug, and so is a decode that succeeds
// with a picture of the wrong size or over its budget: a hostile picture
// must only ever cost an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/system/image.h"
#include "engine/trace/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (zd::set_log_echo(false), true);
    (void)quiet;
    zd::ImageLimits limits;
    limits.max_side = 4096;
    limits.max_pixels = 1024 * 1024;
    limits.max_bytes = 16u << 20;
    zd::Image out;
    zd::DecodeStats stats;
    bool ok = zd::decode_jpeg(data, size, out, nullptr, limits, "fuzz", &stats);
    if (stats.peak_bytes > limits.max_bytes) std::abort();
    if (ok && (out.empty() || out.rgba.size() != std::size_t(out.width) * std::size_t(out.height) * 4)) std::abort();
    if (!ok && !out.empty()) std::abort();
    return 0;
}
