#pragma once
// Pictures as 8-bit RGBA, read from and written to PNG and JPEG files with
// libpng and libjpeg. Decoding reads the header first and refuses a picture
// whose dimensions are beyond the limits, or that the file is too small to
// hold, before any pixel memory is taken; every allocation of the decoders is
// counted against a budget, and damage the decoders would only warn about
// (a picture padded out with grey) is an error. So a hostile or broken file
// costs a log line, never the game.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom

    bool empty() const { return width == 0 || height == 0; }
};

struct ImageLimits {
    std::uint32_t max_side = 16384;
    std::uint64_t max_pixels = 8192ull * 8192ull;
    std::uintmax_t max_file_bytes = 256ull << 20;
    // Everything one decode may hold at once: the picture plus the decoder's
    // own buffers.
    std::uint64_t max_bytes = 320ull << 20;
    // Any one PNG chunk libpng keeps in memory (text, colour profile, ...),
    // and how many ancillary chunks it will store at most.
    std::uint32_t max_chunk_bytes = 1u << 20;
    std::uint32_t max_stored_chunks = 256;
};

// What one decode took, by the decoder's own count.
struct DecodeStats {
    std::uint64_t peak_bytes = 0;  // most memory held at once, the picture included
};

// Each returns false with *error set (and one log line naming `where`) and
// leaves `out` empty when the data is not a picture it can take.
bool decode_png(const std::uint8_t* data, std::size_t size, Image& out,
                std::string* error = nullptr, const ImageLimits& limits = {},
                std::string_view where = "picture", DecodeStats* stats = nullptr);
bool decode_jpeg(const std::uint8_t* data, std::size_t size, Image& out,
                 std::string* error = nullptr, const ImageLimits& limits = {},
                 std::string_view where = "picture", DecodeStats* stats = nullptr);
// PNG or JPEG, told apart by their signatures.
bool decode_image(const std::uint8_t* data, std::size_t size, Image& out,
                  std::string* error = nullptr, const ImageLimits& limits = {},
                  std::string_view where = "picture", DecodeStats* stats = nullptr);
bool load_image_file(const std::filesystem::path& path, Image& out, std::string* error = nullptr,
                     const ImageLimits& limits = {});

// Writes a PNG through a temporary file renamed into place, so a reader never
// sees half a picture. False with *error set; logging is the caller's.
bool write_png(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);

}  // namespace zd
