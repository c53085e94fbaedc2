#pragma once
// Pictures as 8-bit RGBA, read from and written to PNG and JPEG files with
// libpng and libjpeg. Decoding reads the header first and refuses a picture
// whose dimensions are beyond the limits before any pixel memory is taken, so
// a hostile or broken file costs a log line, never the game.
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
};

// Each returns false with *error set (and one log line naming `where`) and
// leaves `out` empty when the data is not a picture it can take.
bool decode_png(const std::uint8_t* data, std::size_t size, Image& out,
                std::string* error = nullptr, const ImageLimits& limits = {},
                std::string_view where = "picture");
bool decode_jpeg(const std::uint8_t* data, std::size_t size, Image& out,
                 std::string* error = nullptr, const ImageLimits& limits = {},
                 std::string_view where = "picture");
// PNG or JPEG, told apart by their signatures.
bool decode_image(const std::uint8_t* data, std::size_t size, Image& out,
                  std::string* error = nullptr, const ImageLimits& limits = {},
                  std::string_view where = "picture");
bool load_image_file(const std::filesystem::path& path, Image& out, std::string* error = nullptr,
                     const ImageLimits& limits = {});

// Writes a PNG through a temporary file renamed into place, so a reader never
// sees half a picture. False with *error set; logging is the caller's.
bool write_png(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);

}  // namespace zd
