/*
 * Turns a path or a block of bytes into a picture by choosing the decoder from the leading bytes,
 * and supplies the checks and error texts the decoders share. A load reads the file under its size
 * limit, then matches signatures, then hands over to the PNG or JPEG decoder. The text-returning
 * checks answer with an empty string for acceptance, and a caller passes any other text to fail,
 * which ends the decode.
 */
#include <fmt/format.h>

#include <cstring>

#include "engine/io/read_file.h"
#include "engine/system/image_checks.h"
#include "engine/trace/log.h"

namespace zd {
namespace image_checks {

// The message is logged before it is moved into *error, since the move may leave it empty. The
// constant false lets a caller refuse in one return statement.
bool fail(Image& out, std::string* error, std::string_view where, std::string message) {
    out = Image{};
    log_warning(fmt::format("{}: {}", where, message));
    if (error) *error = std::move(message);
    return false;
}

std::string check_size(std::uint64_t w, std::uint64_t h, const ImageLimits& limits) {
    if (w == 0 || h == 0) return fmt::format("the picture claims {} x {} pixels", w, h);
    // Both sides are tested before the product, so w * h is at most a 32-bit limit squared and
    // cannot wrap in 64 bits. With the default limits 16384 x 4096 is exactly the pixel limit and
    // passes; 16384 x 4097 does not.
    if (w > limits.max_side || h > limits.max_side || w * h > limits.max_pixels)
        return fmt::format(
            "{} x {} pixels is beyond the limit of {} pixels ({} a side); not decoded", w, h,
            limits.max_pixels, limits.max_side);
    return {};
}

std::string too_small(std::uint64_t w, std::uint64_t h) {
    return fmt::format("the file is too small to hold the {} x {} pixels it claims; not decoded", w,
                       h);
}

std::string unwritable(const Image& image) {
    if (image.empty() || image.width < 0 || image.height < 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return fmt::format("{} x {} picture with {} bytes of pixels", image.width, image.height,
                           image.rgba.size());
    return {};
}

std::string too_big(std::uint64_t bytes, std::uint64_t limit) {
    return fmt::format("decoding would take {} bytes, beyond the limit of {}; not decoded", bytes,
                       limit);
}

bool is_png(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool is_jpeg(const std::uint8_t* data, std::size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::string find_jpeg_frame(const std::uint8_t* d, std::size_t size, JpegFrame& f) {
    std::size_t pos = 2;  // past SOI
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF) return "broken JPEG: no marker where one belongs";
        while (pos < size && d[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) break;
        std::uint8_t m = d[pos++];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
        if (m == 0xD9 || m == 0xDA) return "broken JPEG: no frame header before the picture data";
        if (pos + 2 > size) break;
        std::size_t len = std::size_t(d[pos]) << 8 | d[pos + 1];
        // The length counts its own two bytes, so anything below 2 is invalid.
        if (len < 2 || pos + len > size) break;
        // C4, C8 and CC lie in the same range but do not start a frame.
        bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (len < 8) return "broken JPEG: frame header too short";
            // The two checks on len keep reads up to pos + 7 inside the data. Height comes before
            // width: 00 11 08 02 58 03 20 03 gives 600 high, 800 wide, 3 components. A zero size
            // passes here and is left to check_size.
            f.height = std::uint32_t(d[pos + 3]) << 8 | d[pos + 4];
            f.width = std::uint32_t(d[pos + 5]) << 8 | d[pos + 6];
            f.components = d[pos + 7];
            f.arithmetic = m >= 0xC9;
            if (f.components < 1 || f.components > 4)
                return fmt::format("broken JPEG: {} colour components", f.components);
            return {};
        }
        // pos is still on the length field, so this lands on the next marker.
        pos += len;
    }
    return "broken JPEG: the file ends before its frame header";
}

}  // namespace image_checks

using namespace image_checks;

bool decode_image(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                  const ImageLimits& limits, std::string_view where, DecodeStats* stats) {
    if (is_png(data, size)) return decode_png(data, size, out, error, limits, where, stats);
    if (is_jpeg(data, size)) return decode_jpeg(data, size, out, error, limits, where, stats);
    return fail(out, error, where, "neither a PNG nor a JPEG file");
}

bool load_image_file(const std::filesystem::path& path, Image& out, std::string* error,
                     const ImageLimits& limits) {
    std::string where = path.string();
    ReadResult file = read_regular_file(path, limits.max_file_bytes);
    if (!file) return fail(out, error, where, "cannot read: it " + file.error);
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes->data());
    return decode_image(data, file.bytes->size(), out, error, limits, where);
}

}  // namespace zd
