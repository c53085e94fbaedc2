/*
 * Checks decoding by building small PNG and JPEG files in memory, damaging them or forging the
 * sizes they claim, and handing the bytes to the decoders. Pictures start as RGBA arrays from
 * gradient or noise, become file bytes in encode_png or encode_jpeg, and may then be patched by
 * the forging helpers. Most tests judge the returned flag together with the error text, the
 * captured log lines or the peak byte count in DecodeStats. A refused picture is expected to leave
 * the output image empty.
 */
#include "engine/system/image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "system_fixture.h"

namespace zd {
namespace {

using test::LogCapture;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Red climbs with x and green with y, each from 0 to 255, so swapped axes or channels show up in a
// comparison. Both sides must be at least 2, because the divisors are w - 1 and h - 1. With w =
// 24, column 1 has red 1 * 255 / 23 = 11.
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

enum class Coding { Baseline, Progressive, Arithmetic };

// Compresses in memory with libjpeg. The grey form keeps just the red channel of img. The standard
// error handler ends the process on a fatal error, so a failure here stops the test program
// instead of returning.
Bytes encode_jpeg(const Image& img, bool gray = false, Coding coding = Coding::Baseline) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as the data grows. buf and size are final
    // only after jpeg_finish_compress, so the bytes are copied after that call and the buffer is
    // released with free.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(img.width);
    c.image_height = JDIMENSION(img.height);
    c.input_components = gray ? 1 : 4;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    // The defaults depend on in_color_space, so that is set first. Quality, progression and
    // arith_code follow, because this call resets them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (coding == Coding::Progressive) jpeg_simple_progression(&c);
    c.arith_code = coding == Coding::Arithmetic ? TRUE : FALSE;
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

// The checksum that ends each PNG chunk, worked out bit by bit. 0u - (c & 1u) is all ones when the
// low bit is set and 0 otherwise, so the polynomial is mixed in only for a set bit.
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

// Appends length, type, data and checksum. The length counts the data alone while the checksum
// covers type and data, which is why start is taken after the length has been written.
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

// The frame header (any SOFn) of a JPEG: the offset of its marker.
std::size_t frame_header(const Bytes& b) {
    // Stopping nine bytes before the end keeps the component count at i + 9 readable. C4, C8 and
    // CC fall inside the marker range but are not frame headers: C4 defines Huffman tables, for
    // example.
    for (std::size_t i = 0; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xCF && b[i + 1] != 0xC4 &&
            b[i + 1] != 0xC8 && b[i + 1] != 0xCC)
            return i;
    ADD_FAILURE() << "no frame header in the test JPEG";
    return 0;
}

// Rewrites only the size in a real 16 x 16 JPEG. The marker is followed by two bytes of length and
// one of precision, so the height sits at i + 5 and the width at i + 7, high byte first. A width
// of 20000 is stored as 4E 20.
Bytes jpeg_claiming(std::uint16_t w, std::uint16_t h, Coding coding = Coding::Baseline) {
    Bytes b = encode_jpeg(gradient(16, 16), false, coding);
    std::size_t i = frame_header(b);
    b[i + 5] = std::uint8_t(h >> 8);
    b[i + 6] = std::uint8_t(h);
    b[i + 7] = std::uint8_t(w >> 8);
    b[i + 8] = std::uint8_t(w);
    return b;
}

// Pixels no coder can pack away: every 8 x 8 block costs real bytes.
Image noise(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    std::uint32_t seed = 99;
    img.rgba.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = i % 4 == 3 ? 255 : std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return img;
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
        // JPEG loses detail, so the largest error in red is bounded instead of asking for equal
        // bytes. Red is the channel that both the grey and the colour form carry over.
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
    // The first pixel has alpha 0 but still a blue of 128, so a decoder that blanked or
    // premultiplied transparent pixels would fail here.
    EXPECT_EQ(out.rgba, src.rgba);
}

TEST(ImageDecode, HugeDimensionsAreRefusedFromTheHeaderAlone) {
    struct Claim {
        std::uint32_t w, h;
    };
    // Too wide, too many pixels with sides in range, both.
    const Claim claims[] = {{20000, 1}, {9000, 9000}, {60000, 60000}, {100000, 100000}};
    // These files hold far too little data for what they claim, yet the error must name the limit,
    // so the size has to be judged before the data. 9000 x 9000 is refused for its 81,000,000
    // pixels.
    for (const Claim& c : claims) {
        std::vector<std::pair<const char*, Bytes>> files = {{"png", png_claiming(c.w, c.h)}};
        // JPEG stores each side in 16 bits, at most 65535, so the 100000 claim can be made only as
        // a PNG.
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
    // 16 x 16 is 256 pixels: a limit of 255 refuses the picture and 256 lets it through, so the
    // limit itself is still allowed.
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
    // A PNG signature takes 8 bytes and the header chunk 25 (4 length, 4 type, 13 data, 4
    // checksum), hence the cut at 33. The last JPEG loses its 2-byte end marker and the 64 bytes
    // before it.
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

// A small valid PNG with one more chunk after its header, claiming its true
// length or another.
Bytes png_with_chunk(const char* type, const Bytes& data, std::uint32_t claimed_length = 0) {
    Bytes png = encode_png(gradient(2, 2));
    Bytes extra;
    // chunk writes the true length; a claimed length other than 0 then replaces those first four
    // bytes. The checksum does not cover the length, so it still matches the type and data.
    chunk(extra, type, data);
    if (claimed_length)
        for (int i = 0; i < 4; ++i) extra[std::size_t(i)] = std::uint8_t(claimed_length >> (24 - 8 * i));
    png.insert(png.begin() + 33, extra.begin(), extra.end());
    return png;
}

Bytes ztxt_inflating_to(std::size_t n) {
    Bytes text(n, 'a');
    // size goes in as the room available and comes back as the bytes used, so only that part of z
    // is copied. A run of one letter packs into a tiny fraction of n.
    uLongf size = compressBound(uLong(n));
    Bytes z(size);
    EXPECT_EQ(compress2(z.data(), &size, text.data(), uLong(n), 9), Z_OK);
    Bytes data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    data.insert(data.end(), z.begin(), z.begin() + std::ptrdiff_t(size));
    return data;
}

// The scan data cut in half, the end marker put back after it.
Bytes jpeg_cut_with_its_end(const Bytes& jpg) {
    for (std::size_t i = 0; i + 3 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) {
            // The segment length counts its own two bytes but not the marker, so scan data begins
            // at i + 2 + length. If that is 600 in a 1002-byte file, 600 + (1000 - 600) / 2 = 800
            // bytes are kept before the new end marker.
            std::size_t scan = i + 2 + (std::size_t(jpg[i + 2]) << 8 | jpg[i + 3]);
            Bytes b(jpg.begin(), jpg.begin() + std::ptrdiff_t(scan + (jpg.size() - 2 - scan) / 2));
            b.insert(b.end(), {0xFF, 0xD9});
            return b;
        }
    ADD_FAILURE() << "no scan in the test JPEG";
    return jpg;
}

TEST(ImageDecode, HostileFilesCostLittleByTheDecodersOwnCount) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool decodes;       // the picture itself is whole; only the hostile part is dropped
        const char* reason;  // in the error when it does not decode
    };
    // 8192 x 8192 stays within the default size limits, so these claims have to fail on another
    // ground: the expected reason is "too small", not "beyond the limit".
    const Case cases[] = {
        {"png text claiming 2 GB",
         png_with_chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'}, 0x7fffffffu), false,
         "beyond the limit"},
        {"png colour profile claiming 2 GB", png_with_chunk("iCCP", {'p', 0, 0, 0x78}, 0x7fffffffu),
         false, "broken PNG"},
        {"png text inflating to 16 MB", png_with_chunk("zTXt", ztxt_inflating_to(16u << 20)), true,
         ""},
        {"png claiming 8192 x 8192 in a few bytes", png_claiming(8192, 8192), false, "too small"},
        {"jpeg claiming 8192 x 8192 in a few bytes", jpeg_claiming(8192, 8192), false, "too small"},
        {"jpeg cut short but ending with its end marker",
         jpeg_cut_with_its_end(encode_jpeg(gradient(64, 64))), false, "premature end"},
        {"arithmetic jpeg claiming 8192 x 8192 in a few bytes",
         jpeg_claiming(8192, 8192, Coding::Arithmetic), false, "too small"},
        {"progressive jpeg claiming 8192 x 8192 in a few bytes",
         jpeg_claiming(8192, 8192, Coding::Progressive), false, "too small"},
        {"arithmetic jpeg cut short but ending with its end marker",
         jpeg_cut_with_its_end(encode_jpeg(noise(64, 64), false, Coding::Arithmetic)), false,
         "broken JPEG"},
        {"progressive jpeg cut short but ending with its end marker",
         jpeg_cut_with_its_end(encode_jpeg(noise(64, 64), false, Coding::Progressive)), false,
         "broken JPEG"},
    };
    for (const Case& c : cases) {
        const Bytes& bytes = c.bytes;
        LogCapture log;
        Image out;
        std::string error;
        DecodeStats stats;
        bool ok = decode_image(bytes.data(), bytes.size(), out, &error, {}, c.what, &stats);
        EXPECT_EQ(ok, c.decodes) << c.what << ": " << error;
        // A peak above 0 shows that the count was running, and the ceiling is 2,097,152 bytes. The
        // pixels of an 8192 x 8192 picture would need 268,435,456, and the 16 MB text has to be
        // dropped under the same ceiling while its picture still decodes.
        EXPECT_GT(stats.peak_bytes, 0u) << c.what;
        EXPECT_LT(stats.peak_bytes, 2u << 20) << c.what;
        if (!c.decodes) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(log.count(c.what), 1) << c.what;
            EXPECT_TRUE(out.empty());
        }
    }
}

// The frame header is read from the file before libjpeg is asked anything,
// so its limits hold for every coding.
TEST(ImageDecode, EveryJpegCodingDecodesAndIsHeldToTheFrameLimits) {
    for (Coding coding : {Coding::Baseline, Coding::Progressive, Coding::Arithmetic}) {
        SCOPED_TRACE(int(coding));
        Image src = gradient(40, 24);
        Bytes jpg = encode_jpeg(src, false, coding);
        Image out;
        std::string error;
        ASSERT_TRUE(decode_image(jpg.data(), jpg.size(), out, &error)) << error;
        ASSERT_EQ(out.width, 40);
        ASSERT_EQ(out.height, 24);
        EXPECT_NEAR(out.rgba[(10 * 40 + 30) * 4], src.rgba[(10 * 40 + 30) * 4], 8);

        struct Refused {
            Bytes bytes;
            const char* reason;
        };
        Bytes wide_frame = jpeg_claiming(20000, 16, coding);
        Bytes no_lines = jpeg_claiming(16, 0, coding);
        Bytes five_components = jpg;
        five_components[frame_header(jpg) + 9] = 5;
        Bytes no_frame(jpg.begin(), jpg.begin() + std::ptrdiff_t(frame_header(jpg)));
        for (const Refused& r :
             {Refused{wide_frame, "beyond the limit"}, Refused{no_lines, "claims 16 x 0"},
              Refused{five_components, "5 colour components"}, Refused{no_frame, "frame header"}}) {
            LogCapture log;
            DecodeStats stats;
            // out still holds the decoded 40 x 24 picture at the first refusal, so the check for
            // an empty result shows that a failed decode clears it.
            EXPECT_FALSE(
                decode_image(r.bytes.data(), r.bytes.size(), out, &error, {}, "frame", &stats));
            EXPECT_NE(error.find(r.reason), std::string::npos) << error;
            EXPECT_EQ(stats.peak_bytes, 0u) << "refused before libjpeg took anything: " << error;
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(ImageDecode, AnArithmeticScanThatRunsDryIsRefusedWhereverItIsCut) {
    Bytes whole = encode_jpeg(noise(64, 256), false, Coding::Arithmetic);
    std::size_t scan = 0;
    for (std::size_t i = 0; i + 3 < whole.size() && !scan; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scan = i + 2 + (std::size_t(whole[i + 2]) << 8 | whole[i + 3]);
    ASSERT_NE(scan, 0u);
    // Nine expected refusals would otherwise fill the output. The ASSERT stands before this line
    // and only EXPECTs follow, so a failed check does not return with the echo still off.
    set_log_echo(false);
    for (int tenth = 1; tenth <= 9; ++tenth) {
        // The product is taken before the division: with 1000 bytes of scan data and tenth 3, 1000
        // * 3 / 10 keeps 300.
        Bytes cut(whole.begin(),
                  whole.begin() + std::ptrdiff_t(scan + (whole.size() - 2 - scan) * tenth / 10));
        cut.insert(cut.end(), {0xFF, 0xD9});
        Image out;
        std::string error;
        EXPECT_FALSE(decode_image(cut.data(), cut.size(), out, &error)) << tenth << "/10";
        EXPECT_NE(error.find("broken JPEG"), std::string::npos) << error;
    }
    set_log_echo(true);
    Image out;
    EXPECT_TRUE(decode_image(whole.data(), whole.size(), out));
}

TEST(ImageDecode, TheMemoryBudgetIsTheCallersToSet) {
    Bytes png = encode_png(gradient(64, 64));
    Bytes jpg = encode_jpeg(gradient(64, 64));
    for (const Bytes* file : {&png, &jpg}) {
        DecodeStats stats;
        Image out;
        ASSERT_TRUE(decode_image(file->data(), file->size(), out, nullptr, {}, "picture", &stats));
        EXPECT_GE(stats.peak_bytes, 64u * 64u * 4u);  // the picture itself is counted
        ImageLimits tight;
        // One byte less than the peak just measured must fail, which relies on the same file
        // costing the same each time. The limit is set before the second decode reuses stats.
        tight.max_bytes = stats.peak_bytes - 1;
        std::string error;
        EXPECT_FALSE(decode_image(file->data(), file->size(), out, &error, tight, "picture", &stats));
        EXPECT_NE(error.find("beyond the limit"), std::string::npos) << error;
        EXPECT_TRUE(out.empty());
    }
}

TEST(ImageDecode, DamagedCopiesNeverYieldAWrongSizedPicture) {
    const Bytes originals[] = {encode_png(gradient(20, 12)), encode_jpeg(gradient(20, 12))};
    std::uint32_t seed = 12345;
    // The fixed seed lets a failing round be repeated. The shift drops the low bits, which vary
    // least in this kind of sequence.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    set_log_echo(false);
    for (const Bytes& original : originals)
        for (int round = 0; round < 300; ++round) {
            // Each copy gets 1 to 4 random bytes, and each third round also cuts it to between 0
            // and size - 1 bytes. Some copies still decode, so the test asks only that the result
            // matches its own size or is empty.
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
    // Any PNG is longer than 10 bytes, so the file size alone refuses this one; the same file
    // loads under the default limits.
    small.max_file_bytes = 10;
    EXPECT_FALSE(load_image_file(dir.path / "ok.png", out, &error, small));
    EXPECT_TRUE(load_image_file(dir.path / "ok.png", out, &error)) << error;
}

}  // namespace
}  // namespace zd
