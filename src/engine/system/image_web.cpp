// Pictures in the browser build: stb_image decodes and stb_image_write
// encodes, there being no libpng or libjpeg there. The checks before any
// pixel memory is taken are the desktop decoders' own (image_checks.h), and
// every allocation stb makes is counted against the same budget.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/system/image.h"
#include "engine/system/image_checks.h"

namespace zd {
namespace {

// The budget of the decode running now: the browser build decodes on its one thread.
image_checks::Budget* g_budget = nullptr;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* stb_take(std::size_t n) {
    if (g_budget && !g_budget->take(n + kHeader)) return nullptr;  // stb says "outofmem"
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) {
        if (g_budget) g_budget->give(n + kHeader);
        return nullptr;
    }
    std::memcpy(p, &n, sizeof n);
    return p + kHeader;
}

void stb_give(void* ptr) {
    if (!ptr) return;
    auto* p = static_cast<unsigned char*>(ptr) - kHeader;
    std::size_t n = 0;
    std::memcpy(&n, p, sizeof n);
    if (g_budget) g_budget->give(n + kHeader);
    std::free(p);
}

void* stb_resize(void* ptr, std::size_t n) {
    if (!ptr) return stb_take(n);
    std::size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(ptr) - kHeader, sizeof old);
    void* fresh = stb_take(n);
    if (!fresh) return nullptr;  // the old block stays the caller's
    std::memcpy(fresh, ptr, std::min(old, n));
    stb_give(ptr);
    return fresh;
}

}  // namespace
}  // namespace zd

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MALLOC(n) zd::stb_take(n)
#define STBI_REALLOC(p, n) zd::stb_resize(p, n)
#define STBI_FREE(p) zd::stb_give(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBIW_MALLOC(n) std::malloc(n)
#define STBIW_REALLOC(p, n) std::realloc(p, n)
#define STBIW_FREE(p) std::free(p)
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace zd {
using namespace image_checks;
namespace {

struct BudgetScope {
    explicit BudgetScope(Budget& b) { g_budget = &b; }
    ~BudgetScope() { g_budget = nullptr; }
};

// Channels of each PNG colour type, for the smallest file a picture can be.
int png_channels(std::uint8_t colour_type) {
    switch (colour_type) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return ~c;
}

// libpng refuses a critical chunk (an upper-case first letter: the header,
// the palette, the pixels) whose checksum does not match; stb does not look.
std::string damaged_chunk(const std::uint8_t* d, std::size_t size) {
    for (std::size_t pos = 8; pos + 12 <= size;) {
        std::uint64_t len = be32(d + pos);
        if (pos + 12 + len > size) break;  // cut short: the decoder says so
        const std::uint8_t* type = d + pos + 4;
        if (type[0] >= 'A' && type[0] <= 'Z' &&
            crc32(type, std::size_t(len) + 4) != be32(type + 4 + len))
            return fmt::format("broken PNG: {:.4}: CRC error", reinterpret_cast<const char*>(type));
        pos += 12 + std::size_t(len);
    }
    return {};
}

// libjpeg calls a scan that ends before its end marker a premature end; stb
// would fill the rest with grey. The end marker cannot hide inside the
// entropy-coded data (an FF byte there is always followed by 00 or a restart).
bool has_end_marker_after_scan(const std::uint8_t* d, std::size_t size) {
    bool in_scan = false;
    for (std::size_t i = 2; i + 1 < size; ++i) {
        if (d[i] != 0xFF) continue;
        if (d[i + 1] == 0xDA) in_scan = true;
        if (d[i + 1] == 0xD9 && in_scan) return true;
    }
    return false;
}

// Decodes with stb into out, the picture's own bytes charged to the budget too.
std::string stb_decode(const std::uint8_t* data, std::size_t size, Budget& budget, Image& out,
                       std::string_view kind) {
    int w = 0, h = 0, comp = 0;
    stbi_uc* pixels = nullptr;
    {
        BudgetScope scope(budget);
        pixels = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    }
    if (!pixels) {
        if (budget.refused) return too_big(budget.refused, budget.limit);
        return fmt::format("broken {}: {}", kind, stbi_failure_reason());
    }
    std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 4;
    std::string why;
    if (!budget.take(bytes)) {
        why = too_big(budget.in_use + bytes, budget.limit);
    } else {
        out.width = w;
        out.height = h;
        out.rgba.assign(pixels, pixels + bytes);
    }
    BudgetScope scope(budget);
    stbi_image_free(pixels);
    return why;
}

}  // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                const ImageLimits& limits, std::string_view where, DecodeStats* stats) {
    out = Image{};
    if (stats) *stats = {};
    if (!is_png(data, size)) return fail(out, error, where, "not a PNG file");
    if (size < 29 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return fail(out, error, where, "broken PNG: no header chunk");
    std::uint32_t w = be32(data + 16), h = be32(data + 20);
    if (std::string why = check_size(w, h, limits); !why.empty())
        return fail(out, error, where, why);
    int channels = png_channels(data[25]);
    int depth = data[24];
    if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
        return fail(out, error, where,
                    fmt::format("broken PNG: colour type {} at {} bits", data[25], depth));
    // Deflate packs at most 1032 bytes into one, so fewer bytes than the raw
    // rows / 1032 cannot be this picture.
    std::uint64_t row = (std::uint64_t(w) * channels * depth + 7) / 8;
    if (std::uint64_t(h) * (row + 1) / 1032 > size) return fail(out, error, where, too_small(w, h));

    if (std::string why = damaged_chunk(data, size); !why.empty())
        return fail(out, error, where, why);

    Budget budget;
    budget.limit = limits.max_bytes;
    Image result;
    std::string why = stb_decode(data, size, budget, result, "PNG");
    if (stats) stats->peak_bytes = budget.peak;
    if (!why.empty()) return fail(out, error, where, why);
    out = std::move(result);
    return true;
}

bool decode_jpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                 const ImageLimits& limits, std::string_view where, DecodeStats* stats) {
    out = Image{};
    if (stats) *stats = {};
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8)
        return fail(out, error, where, "not a JPEG file");
    JpegFrame frame;
    if (std::string why = find_jpeg_frame(data, size, frame); !why.empty())
        return fail(out, error, where, why);
    if (std::string why = check_size(frame.width, frame.height, limits); !why.empty())
        return fail(out, error, where, why);
    std::uint64_t blocks = std::uint64_t((frame.width + 7) / 8) * ((frame.height + 7) / 8);
    if (frame.arithmetic) {
        if (std::uint64_t(frame.width) * frame.height > kArithmeticFreePixels &&
            std::uint64_t(size) * kArithmeticBlocksPerByte < blocks)
            return fail(out, error, where, too_small(frame.width, frame.height));
        return fail(out, error, where, "broken JPEG: arithmetic coding is not decoded here");
    }
    // Huffman coding spends at least a bit on every 8 x 8 block.
    if (std::uint64_t(size) * 8 < blocks)
        return fail(out, error, where, too_small(frame.width, frame.height));
    if (!has_end_marker_after_scan(data, size))
        return fail(out, error, where, "broken JPEG: premature end of the picture data");

    Budget budget;
    budget.limit = limits.max_bytes;
    Image result;
    std::string why = stb_decode(data, size, budget, result, "JPEG");
    if (why.empty() && (std::uint32_t(result.width) != frame.width ||
                        std::uint32_t(result.height) != frame.height))
        why = "broken JPEG: decoded size differs from the header";
    if (stats) stats->peak_bytes = budget.peak;
    if (!why.empty()) return fail(out, error, where, why);
    out = std::move(result);
    return true;
}

bool write_png(const std::filesystem::path& path, const Image& image, std::string* error) {
    auto refuse = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (std::string why = unwritable(image); !why.empty()) return refuse(why);
    std::string bytes;
    auto append = [](void* context, void* data, int n) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(n));
    };
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        return refuse("cannot write PNG: the encoder failed");
    std::filesystem::path tmp = path;
    tmp += ".part";
    std::error_code ec;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        f.close();
        if (!f) {
            std::filesystem::remove(tmp, ec);
            return refuse(fmt::format("cannot write PNG: cannot write {}", tmp.string()));
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return refuse(fmt::format("cannot write PNG: {}", ec.message()));
    }
    return true;
}

}  // namespace zd
