#pragma once
// What every picture decoder of ours checks before and while it decodes, the
// desktop's (libpng, libjpeg) and the browser's (stb_image) alike, so that
// both refuse the same files with the same words.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/system/image.h"

namespace zd::image_checks {

// Logs "where: message", sets *error, empties out; returns false.
bool fail(Image& out, std::string* error, std::string_view where, std::string message);

// Empty when the dimensions are acceptable.
std::string check_size(std::uint64_t w, std::uint64_t h, const ImageLimits& limits);

std::string too_small(std::uint64_t w, std::uint64_t h);
// Empty when image can be written out: a size and its pixels to match.
std::string unwritable(const Image& image);
std::string too_big(std::uint64_t bytes, std::uint64_t limit);

bool is_png(const std::uint8_t* data, std::size_t size);
bool is_jpeg(const std::uint8_t* data, std::size_t size);

std::uint32_t be32(const std::uint8_t* p);

// Memory one decode may take, counted by the decoder's allocation hooks.
struct Budget {
    std::uint64_t limit = 0, in_use = 0, peak = 0;
    std::uint64_t refused = 0;  // what the first refused allocation would have made it

    bool take(std::uint64_t n) {
        if (n > limit - in_use) {
            if (!refused) refused = in_use + n;
            return false;
        }
        in_use += n;
        peak = std::max(peak, in_use);
        return true;
    }
    void give(std::uint64_t n) { in_use -= std::min(n, in_use); }
};

// The frame header (SOFn) found by walking the markers, before the decoder
// sees the file: its size and components are checked whatever the coding,
// since a decoder may take the whole picture's memory for some codings as
// soon as decoding starts.
struct JpegFrame {
    std::uint32_t width = 0, height = 0;
    int components = 0;
    bool arithmetic = false;
};
std::string find_jpeg_frame(const std::uint8_t* d, std::size_t size, JpegFrame& f);

// Arithmetic coding can spend almost nothing on a flat block, so a file's
// size says little about its picture. Pictures up to this many pixels are
// taken whatever their size; beyond it, one byte of file for every 64 blocks
// (photographs need several bytes a block).
constexpr std::uint64_t kArithmeticFreePixels = 1024 * 1024;
constexpr std::uint64_t kArithmeticBlocksPerByte = 64;

}  // namespace zd::image_checks
