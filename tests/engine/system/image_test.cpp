#include "engine/system/image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "system_fixture.h"

namespace zd {
namespace {

using test::LogCapture;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

Image gradient(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.rgba.insert(img.rgba.end(),
                            {std::uint8_t(x * 255 / (w - 1)), std::uint8_t(y * 255 / (h - 1)),
                             std::uint8_t(128), std::uint8_t(255)});
    return img;
}

Bytes encode_jpeg(const Image& img, bool gray = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(img.width);
    c.image_height = JDIMENSION(img.height);
    c.input_components = gray ? 1 : 4;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(img.width) * 4);
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* src = &img.rgba[std::size_t(c.next_scanline) * img.width * 4];
        if (gray)
            for (int x = 0; x < img.width; ++x) row[x] = src[x * 4];
        else
            std::copy(src, src + row.size(), row.begin());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buf, buf + size);
    std::free(buf);
    return out;
}

Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes encode_png(const Image& img) {
    TempDir dir;
    EXPECT_TRUE(write_png(dir.path / "p.png", img));
    return read_file(dir.path / "p.png");
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

void chunk(Bytes& b, const char* type, const Bytes& data) {
    put32(b, std::uint32_t(data.size()));
    std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    put32(b, crc32(&b[start], b.size() - start));
}

// A well-formed header claiming w x h RGBA pixels, followed by data that
// could never fill it: only a decoder that starts decoding would notice.
Bytes png_claiming(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(b, "IHDR", ihdr);
    chunk(b, "IDAT", {0x78, 0x9c, 0x01, 0x02, 0x03});
    chunk(b, "IEND", {});
    return b;
}

Bytes jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    Bytes b = encode_jpeg(gradient(16, 16));
    for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC1 || b[i + 1] == 0xC2)) {
            b[i + 5] = std::uint8_t(h >> 8);
            b[i + 6] = std::uint8_t(h);
            b[i + 7] = std::uint8_t(w >> 8);
            b[i + 8] = std::uint8_t(w);
            return b;
        }
    ADD_FAILURE() << "no frame header in the test JPEG";
    return b;
}

TEST(ImageDecode, JpegDecodesToRgbaCloseToTheOriginal) {
    Image src = gradient(24, 16);
    for (bool gray : {false, true}) {
        Bytes jpg = encode_jpeg(src, gray);
        Image out;
        std::string error;
        ASSERT_TRUE(decode_image(jpg.data(), jpg.size(), out, &error)) << error;
        ASSERT_EQ(out.width, 24);
        ASSERT_EQ(out.height, 16);
        ASSERT_EQ(out.rgba.size(), 24u * 16u * 4u);
        int worst = 0;
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            int r = src.rgba[i];
            worst = std::max(worst, std::abs(out.rgba[i] - r));
            if (gray) {
                EXPECT_EQ(out.rgba[i], out.rgba[i + 1]);
            }
            EXPECT_EQ(out.rgba[i + 3], 255);
        }
        EXPECT_LE(worst, 12) << (gray ? "grey" : "colour");
    }
}

TEST(ImageDecode, PngKeepsEveryPixelExactly) {
    Image src = gradient(7, 5);
    src.rgba[3] = 0;  // alpha survives too
    Bytes png = encode_png(src);
    Image out;
    ASSERT_TRUE(decode_png(png.data(), png.size(), out));
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 5);
    EXPECT_EQ(out.rgba, src.rgba);
}

TEST(ImageDecode, HugeDimensionsAreRefusedFromTheHeaderAlone) {
    struct Claim {
        std::uint32_t w, h;
    };
    // Too wide, too many pixels with sides in range, both.
    const Claim claims[] = {{20000, 1}, {9000, 9000}, {60000, 60000}, {100000, 100000}};
    for (const Claim& c : claims) {
        std::vector<std::pair<const char*, Bytes>> files = {{"png", png_claiming(c.w, c.h)}};
        if (c.w <= 60000 && c.h <= 60000)
            files.push_back({"jpeg", jpeg_claiming(std::uint16_t(c.w), std::uint16_t(c.h))});
        for (auto& [kind, bytes] : files) {
            LogCapture log;
            Image out;
            std::string error;
            EXPECT_FALSE(decode_image(bytes.data(), bytes.size(), out, &error))
                << kind << " " << c.w << "x" << c.h;
            EXPECT_NE(error.find("beyond the limit"), std::string::npos) << kind << ": " << error;
            EXPECT_EQ(log.count("beyond the limit"), 1) << kind;
            EXPECT_TRUE(out.empty());
            EXPECT_TRUE(out.rgba.empty());
        }
    }
}

TEST(ImageDecode, LimitsAreTheCallersToSet) {
    Bytes png = encode_png(gradient(16, 16));
    Bytes jpg = encode_jpeg(gradient(16, 16));
    ImageLimits tight;
    tight.max_pixels = 255;
    Image out;
    EXPECT_FALSE(decode_image(png.data(), png.size(), out, nullptr, tight));
    EXPECT_FALSE(decode_image(jpg.data(), jpg.size(), out, nullptr, tight));
    tight.max_pixels = 256;
    EXPECT_TRUE(decode_image(png.data(), png.size(), out, nullptr, tight));
    EXPECT_TRUE(decode_image(jpg.data(), jpg.size(), out, nullptr, tight));
}

TEST(ImageDecode, BrokenFilesAreRefusedCleanly) {
    Bytes png = encode_png(gradient(32, 32));
    Bytes jpg = encode_jpeg(gradient(32, 32));
    auto cut = [](const Bytes& b, std::size_t n) {
        return Bytes(b.begin(), b.begin() + std::ptrdiff_t(n));
    };
    Bytes flipped = png;
    flipped[flipped.size() / 2] ^= 0x5a;  // inside the pixel data: its checksum no longer matches
    Bytes zero_size = png_claiming(0, 10);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png signature only", cut(png, 8)},
        {"png cut after its header", cut(png, 33)},
        {"png cut in half", cut(png, png.size() / 2)},
        {"png with a damaged chunk", flipped},
        {"png claiming no pixels", zero_size},
        {"jpeg start marker only", cut(jpg, 3)},
        {"jpeg cut in its header", cut(jpg, 40)},
        {"jpeg cut in half", cut(jpg, jpg.size() / 2)},
        {"jpeg without its end", cut(jpg, jpg.size() - 2 - 64)},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Image out;
        out.width = 3;  // left empty on failure, whatever it held
        std::string error;
        EXPECT_FALSE(decode_image(c.bytes.data(), c.bytes.size(), out, &error, {}, c.what))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(log.count(c.what), 1) << c.what << ": " << error;
    }
}

TEST(ImageDecode, DamagedCopiesNeverYieldAWrongSizedPicture) {
    const Bytes originals[] = {encode_png(gradient(20, 12)), encode_jpeg(gradient(20, 12))};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    set_log_echo(false);
    for (const Bytes& original : originals)
        for (int round = 0; round < 300; ++round) {
            Bytes b = original;
            for (int k = 0, n = 1 + int(next() % 4); k < n; ++k)
                b[next() % b.size()] = std::uint8_t(next());
            if (round % 3 == 0) b.resize(next() % b.size());
            Image out;
            if (decode_image(b.data(), b.size(), out)) {
                ASSERT_EQ(out.rgba.size(), std::size_t(out.width) * out.height * 4);
                ASSERT_FALSE(out.empty());
            } else {
                ASSERT_TRUE(out.empty());
            }
        }
    set_log_echo(true);
}

TEST(ImageDecode, FilesAreReadWithinTheirLimits) {
    TempDir dir;
    Image out;
    std::string error;
    EXPECT_FALSE(load_image_file(dir.path / "missing.png", out, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);

    ASSERT_TRUE(write_png(dir.path / "ok.png", gradient(4, 4)));
    ImageLimits small;
    small.max_file_bytes = 10;
    EXPECT_FALSE(load_image_file(dir.path / "ok.png", out, &error, small));
    EXPECT_TRUE(load_image_file(dir.path / "ok.png", out, &error)) << error;
}

}  // namespace
}  // namespace zd
