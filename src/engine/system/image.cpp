#include "engine/system/image.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <fmt/format.h>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/trace/log.h"

namespace zd {
namespace {

bool fail(Image& out, std::string* error, std::string_view where, std::string message) {
    out = Image{};
    log_warning(fmt::format("{}: {}", where, message));
    if (error) *error = std::move(message);
    return false;
}

// Empty when the dimensions are acceptable.
std::string check_size(std::uint64_t w, std::uint64_t h, const ImageLimits& limits) {
    if (w == 0 || h == 0) return fmt::format("the picture claims {} x {} pixels", w, h);
    if (w > limits.max_side || h > limits.max_side || w * h > limits.max_pixels)
        return fmt::format(
            "{} x {} pixels is beyond the limit of {} pixels ({} a side); not decoded", w, h,
            limits.max_pixels, limits.max_side);
    return {};
}

// --- JPEG: libjpeg reports errors by longjmp, so the calls that may fail sit
// in small functions holding nothing that needs a destructor. ---

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpeg_on_error(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

void jpeg_on_message(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace messages
    auto* e = reinterpret_cast<JpegError*>(c->err);
    // libjpeg pads a cut-off file with grey and only warns; we refuse it.
    if (c->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
    c->err->num_warnings++;
}

bool jpeg_header(jpeg_decompress_struct& cinfo, JpegError& err, const std::uint8_t* data,
                 std::size_t size) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    return true;
}

bool jpeg_pixels(jpeg_decompress_struct& cinfo, JpegError& err, std::uint8_t* pixels,
                 std::size_t stride) {
    if (setjmp(err.jump)) return false;
    cinfo.out_color_space = JCS_EXT_RGBA;
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (err.truncated) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return !err.truncated;
}

bool jpeg_setup(jpeg_decompress_struct& cinfo, JpegError& err) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    return true;
}

}  // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                const ImageLimits& limits, std::string_view where) {
    out = Image{};
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return fail(out, error, where, "not a PNG file");
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        return fail(out, error, where, fmt::format("broken PNG: {}", img.message));
    if (std::string why = check_size(img.width, img.height, limits); !why.empty()) {
        png_image_free(&img);
        return fail(out, error, where, why);
    }
    img.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = int(img.width);
    result.height = int(img.height);
    result.rgba.resize(std::size_t(img.width) * img.height * 4);
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr))
        return fail(out, error, where, fmt::format("broken PNG: {}", img.message));
    out = std::move(result);
    return true;
}

bool decode_jpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                 const ImageLimits& limits, std::string_view where) {
    out = Image{};
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8)
        return fail(out, error, where, "not a JPEG file");
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_on_error;
    err.mgr.emit_message = jpeg_on_message;
    if (!jpeg_setup(cinfo, err))
        return fail(out, error, where, fmt::format("JPEG decoder: {}", err.message));

    std::string why;
    Image result;
    if (!jpeg_header(cinfo, err, data, size)) {
        why = fmt::format("broken JPEG: {}", err.message);
    } else if (err.truncated) {
        why = "broken JPEG: the file ends early";
    } else if (why = check_size(cinfo.image_width, cinfo.image_height, limits); why.empty()) {
        result.width = int(cinfo.image_width);
        result.height = int(cinfo.image_height);
        result.rgba.resize(std::size_t(result.width) * result.height * 4);
        if (!jpeg_pixels(cinfo, err, result.rgba.data(), std::size_t(result.width) * 4))
            why = err.truncated ? "broken JPEG: the file ends early"
                                : fmt::format("broken JPEG: {}", err.message);
        else if (int(cinfo.output_width) != result.width ||
                 int(cinfo.output_height) != result.height)
            why = "broken JPEG: decoded size differs from the header";
    }
    jpeg_destroy_decompress(&cinfo);
    if (!why.empty()) return fail(out, error, where, why);
    out = std::move(result);
    return true;
}

bool decode_image(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                  const ImageLimits& limits, std::string_view where) {
    if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0)
        return decode_png(data, size, out, error, limits, where);
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decode_jpeg(data, size, out, error, limits, where);
    return fail(out, error, where, "neither a PNG nor a JPEG file");
}

bool load_image_file(const std::filesystem::path& path, Image& out, std::string* error,
                     const ImageLimits& limits) {
    std::string where = path.string();
    std::error_code ec;
    std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) return fail(out, error, where, fmt::format("cannot read: {}", ec.message()));
    if (bytes > limits.max_file_bytes)
        return fail(
            out, error, where,
            fmt::format("{} bytes is beyond the limit of {}", bytes, limits.max_file_bytes));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data(bytes);
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(bytes)))
        return fail(out, error, where, "cannot read the file");
    return decode_image(data.data(), data.size(), out, error, limits, where);
}

bool write_png(const std::filesystem::path& path, const Image& image, std::string* error) {
    auto refuse = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (image.empty() || image.width < 0 || image.height < 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return refuse(fmt::format("{} x {} picture with {} bytes of pixels", image.width,
                                  image.height, image.rgba.size()));
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(image.width);
    img.height = png_uint_32(image.height);
    img.format = PNG_FORMAT_RGBA;
    img.flags = PNG_IMAGE_FLAG_FAST;
    std::filesystem::path tmp = path;
    tmp += ".part";
    if (!png_image_write_to_file(&img, tmp.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        std::string message = fmt::format("cannot write PNG: {}", img.message);
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return refuse(message);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return refuse(fmt::format("cannot write PNG: {}", ec.message()));
    }
    return true;
}

}  // namespace zd
