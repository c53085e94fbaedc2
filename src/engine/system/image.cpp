#include "engine/system/image.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <fmt/format.h>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/system/image_checks.h"
#include "engine/trace/log.h"

namespace zd {
using namespace image_checks;
namespace {

// --- PNG: the full libpng interface, for its chunk limits and allocation
// hooks. Errors longjmp, so the calls that may fail sit in small functions
// holding nothing that needs a destructor. ---

constexpr std::size_t kPngHeader = alignof(std::max_align_t);

// png_give is told no size, so each block begins with kPngHeader bytes that hold its length, and
// libpng gets the address after them. The header is one maximal alignment wide, which keeps that
// address aligned for any type.
png_voidp png_take(png_structp png, png_alloc_size_t n) {
    auto* budget = static_cast<Budget*>(png_get_mem_ptr(png));
    if (!budget->take(n + kPngHeader)) return nullptr;  // libpng reports it as out of memory
    auto* p = static_cast<unsigned char*>(std::malloc(n + kPngHeader));
    // The charge was made before malloc, so a failed malloc has to return it.
    if (!p) {
        budget->give(n + kPngHeader);
        return nullptr;
    }
    std::memcpy(p, &n, sizeof n);
    return p + kPngHeader;
}

void png_give(png_structp png, png_voidp ptr) {
    if (!ptr) return;
    // Steps back to the address malloc returned, the only one free accepts. The stored length
    // makes the amount given back equal the amount taken.
    auto* p = static_cast<unsigned char*>(ptr) - kPngHeader;
    png_alloc_size_t n = 0;
    std::memcpy(&n, p, sizeof n);
    static_cast<Budget*>(png_get_mem_ptr(png))->give(n + kPngHeader);
    std::free(p);
}

// State shared by the libpng callbacks: a read cursor over the caller's bytes, which are borrowed
// and must outlive the decode, and the text of the last error. The same object serves as error
// pointer and as I/O pointer.
struct PngRead {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, pos = 0;
    char message[200] = {};
};

void png_on_error(png_structp png, png_const_charp msg) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    // Copied because msg may live in a stack frame that the jump discards; text past 199
    // characters is cut. libpng requires that its error handler never returns.
    std::snprintf(r->message, sizeof r->message, "%s", msg);
    png_longjmp(png, 1);
}

void png_on_warning(png_structp, png_const_charp) {}  // skipped chunks; the picture is whole

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    // pos never passes size, so the difference is the count of unread bytes. With size 100 and pos
    // 90, a read of 10 succeeds and a read of 11 jumps out before memcpy runs.
    if (n > r->size - r->pos) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

bool png_head(png_structp png, png_infop info, PngRead& r, const ImageLimits& limits) {
    // A jump target is valid only while the function that called setjmp is still running, so each
    // PNG stage sets its own before calling libpng.
    if (setjmp(png_jmpbuf(png))) return false;
    // The limits must be in place before png_read_info, which already parses the header and the
    // chunks ahead of the pixels.
    png_set_user_limits(png, limits.max_side, limits.max_side);
    png_set_chunk_cache_max(png, limits.max_stored_chunks);
    png_set_chunk_malloc_max(png, limits.max_chunk_bytes);
    png_set_read_fn(png, &r, png_read_bytes);
    png_read_info(png, info);
    return true;
}

bool png_to_rgba(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);  // palette, low-bit grey and transparency to 8-bit channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);  // only where there is no alpha
    png_set_interlace_handling(png);
    // Applies the transformations requested above, so it has to follow them. From here
    // png_get_rowbytes describes the converted rows and no longer those in the file.
    png_read_update_info(png, info);
    return true;
}

bool png_body(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on past the last row to the end of the PNG, so a file cut off behind its pixel data
    // fails too.
    png_read_end(png, nullptr);
    return true;
}

// --- JPEG: libjpeg reports errors by longjmp, so the calls that may fail sit
// in small functions holding nothing that needs a destructor. ---

struct JpegError {
    // Has to stay the first member: libjpeg holds a pointer to mgr, and the handlers cast it back
    // to JpegError to reach the other two.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
};

// Stands in for libjpeg's default handler, which would end the process. It jumps to whichever
// helper last filled in jump.
void jpeg_on_error(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

void jpeg_on_message(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace messages
    c->err->num_warnings++;
    // libjpeg warns about data it lost and fills the picture out with grey (a
    // cut-off file, a segment that ends early, a bad Huffman or arithmetic
    // code): we refuse it. Only warnings about metadata leave the picture whole.
    switch (c->err->msg_code) {
        case JWRN_ADOBE_XFORM:
        case JWRN_BOGUS_ICC:
        case JWRN_JFIF_MAJOR:
            break;
        default:
            jpeg_on_error(c);
    }
}

// An arithmetic-coded scan may end early by design: the decoder reads zeros
// past its end. So a cut file that ends with its end marker decodes without a
// word, its last rows made up. A scan whose data runs out (the decoder meets
// a marker other than a restart) before its last row of blocks is refused:
// that drops a rare whole file whose last rows are one flat colour, and
// keeps every cut one out. Huffman coding has warnings of its own for this.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    bool ran_dry = false;
};

void jpeg_on_progress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    int m = d->unread_marker;
    if (d->arith_code && m != 0 && (m < 0xD0 || m > 0xD7) && d->input_iMCU_row < d->total_iMCU_rows)
        reinterpret_cast<JpegProgress*>(c->progress)->ran_dry = true;
}

// libjpeg's allocations, counted through its memory manager's entry points.
// Virtual arrays are counted when requested: they are allocated in one go
// when decoding starts.
struct JpegBudget {
    Budget budget;
    // libjpeg's own function table; a hook charges the budget first and then forwards to the entry
    // here. No hook gives bytes back, so for a JPEG in_use only grows and peak is the sum of all
    // charges.
    jpeg_memory_mgr original;
};

// A hook is handed only the codec object, so client_data is its way to the budget.
JpegBudget& jpeg_budget(j_common_ptr c) {
    return *static_cast<JpegBudget*>(reinterpret_cast<j_decompress_ptr>(c)->client_data);
}

void jpeg_charge(j_common_ptr c, std::uint64_t n) {
    Budget& b = jpeg_budget(c).budget;
    if (b.take(n)) return;
    auto* e = reinterpret_cast<JpegError*>(c->err);
    // A refused take() leaves in_use alone, so in_use + n is the total that was asked for. The
    // temporary string is destroyed at the end of this statement, before longjmp, which would skip
    // its destructor.
    std::snprintf(e->message, sizeof e->message, "%s", too_big(b.in_use + n, b.limit).c_str());
    std::longjmp(e->jump, 1);
}

void* jpeg_small(j_common_ptr c, int pool, size_t n) {
    jpeg_charge(c, n);
    return jpeg_budget(c).original.alloc_small(c, pool, n);
}
void* jpeg_large(j_common_ptr c, int pool, size_t n) {
    jpeg_charge(c, n);
    return jpeg_budget(c).original.alloc_large(c, pool, n);
}
JSAMPARRAY jpeg_sarray(j_common_ptr c, int pool, JDIMENSION per_row, JDIMENSION rows) {
    jpeg_charge(c, std::uint64_t(per_row) * rows * sizeof(JSAMPLE) +
                       std::uint64_t(rows) * sizeof(JSAMPROW));
    return jpeg_budget(c).original.alloc_sarray(c, pool, per_row, rows);
}
JBLOCKARRAY jpeg_barray(j_common_ptr c, int pool, JDIMENSION per_row, JDIMENSION rows) {
    jpeg_charge(c, std::uint64_t(per_row) * rows * sizeof(JBLOCK) +
                       std::uint64_t(rows) * sizeof(JBLOCKROW));
    return jpeg_budget(c).original.alloc_barray(c, pool, per_row, rows);
}
jvirt_sarray_ptr jpeg_virt_sarray(j_common_ptr c, int pool, boolean zero, JDIMENSION per_row,
                                  JDIMENSION rows, JDIMENSION access) {
    jpeg_charge(c, std::uint64_t(per_row) * rows * sizeof(JSAMPLE));
    return jpeg_budget(c).original.request_virt_sarray(c, pool, zero, per_row, rows, access);
}
jvirt_barray_ptr jpeg_virt_barray(j_common_ptr c, int pool, boolean zero, JDIMENSION per_row,
                                  JDIMENSION rows, JDIMENSION access) {
    jpeg_charge(c, std::uint64_t(per_row) * rows * sizeof(JBLOCK));
    return jpeg_budget(c).original.request_virt_barray(c, pool, zero, per_row, rows, access);
}

bool jpeg_header(jpeg_decompress_struct& cinfo, JpegError& err, const std::uint8_t* data,
                 std::size_t size) {
    if (setjmp(err.jump)) return false;
    // libjpeg reads from data in place, so the bytes must stay alive until jpeg_pixels is done.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    return true;
}

bool jpeg_pixels(jpeg_decompress_struct& cinfo, JpegError& err, std::uint8_t* pixels,
                 std::size_t stride) {
    if (setjmp(err.jump)) return false;
    // Goes between jpeg_read_header, which picks a default, and jpeg_start_decompress, which fixes
    // the output layout. JPEG has no alpha here, so that byte comes out as 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the address is worked out anew for each
        // row: at a width of 100 the stride is 400 and row 3 starts at byte 1200.
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Reads up to the end marker; if the data stops before it, the warning about an early end
    // becomes a failure in jpeg_on_message.
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool jpeg_setup(jpeg_decompress_struct& cinfo, JpegError& err, JpegBudget& budget) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    budget.original = *cinfo.mem;
    cinfo.client_data = &budget;
    cinfo.mem->alloc_small = jpeg_small;
    cinfo.mem->alloc_large = jpeg_large;
    cinfo.mem->alloc_sarray = jpeg_sarray;
    cinfo.mem->alloc_barray = jpeg_barray;
    cinfo.mem->request_virt_sarray = jpeg_virt_sarray;
    cinfo.mem->request_virt_barray = jpeg_virt_barray;
    // Whatever is left of the budget is all it may keep in memory; it has no
    // backing store, so beyond that it fails instead of spilling.
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(budget.budget.limit, LONG_MAX));
    return true;
}

}  // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, Image& out, std::string* error,
                const ImageLimits& limits, std::string_view where, DecodeStats* stats) {
    out = Image{};
    if (stats) *stats = {};
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return fail(out, error, where, "not a PNG file");
    // The size, straight from the header, before libpng takes anything.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0)
        if (std::string why = check_size(be32(data + 16), be32(data + 20), limits); !why.empty())
            return fail(out, error, where, why);

    PngRead r;
    r.data = data;
    r.size = size;
    Budget budget;
    budget.limit = limits.max_bytes;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, png_on_error,
                                               png_on_warning, &budget, png_take, png_give);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string why;
    Image result;
    std::vector<png_bytep> rows;
    if (!png || !info) {
        why = "PNG decoder: out of memory";
    } else if (!png_head(png, info, r, limits)) {
        why = fmt::format("broken PNG: {}", r.message);
    } else {
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // Deflate packs at most 1032 bytes into one, so fewer bytes than the
        // raw rows / 1032 cannot be this picture.
        std::uint64_t raw = std::uint64_t(h) * (png_get_rowbytes(png, info) + 1);
        std::uint64_t bytes = std::uint64_t(w) * h * 4 + std::uint64_t(h) * sizeof(png_bytep);
        if (why = check_size(w, h, limits); !why.empty()) {
        } else if (raw / 1032 > size) {
            why = too_small(w, h);
        } else if (!budget.take(bytes)) {
            why = "over budget";  // worded below
        } else if (!png_to_rgba(png, info) || png_get_rowbytes(png, info) != std::size_t(w) * 4) {
            why = fmt::format("broken PNG: {}", r.message[0] ? r.message : "unexpected row layout");
        } else {
            result.width = int(w);
            result.height = int(h);
            result.rgba.resize(std::size_t(w) * h * 4);
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; ++y)
                rows[y] = result.rgba.data() + std::size_t(y) * w * 4;
            if (!png_body(png, rows.data())) why = fmt::format("broken PNG: {}", r.message);
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (stats) stats->peak_bytes = budget.peak;
    // libpng words a refused allocation as running out of memory.
    if (!why.empty() && budget.refused) why = too_big(budget.refused, budget.limit);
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
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_on_error;
    err.mgr.emit_message = jpeg_on_message;
    JpegBudget budget;
    budget.budget.limit = limits.max_bytes;
    if (!jpeg_setup(cinfo, err, budget))
        return fail(out, error, where, fmt::format("JPEG decoder: {}", err.message));

    std::string why;
    Image result;
    JpegFrame frame;
    if (why = find_jpeg_frame(data, size, frame); !why.empty()) {
    } else if (why = check_size(frame.width, frame.height, limits); !why.empty()) {
    } else if (!jpeg_header(cinfo, err, data, size)) {
        why = fmt::format("broken JPEG: {}", err.message);
    } else if (cinfo.image_width != frame.width || cinfo.image_height != frame.height) {
        why = "broken JPEG: more than one frame header";
    } else if (std::uint64_t blocks =
                   std::uint64_t((cinfo.image_width + 7) / 8) * ((cinfo.image_height + 7) / 8);
               !cinfo.arith_code && std::uint64_t(size) * 8 < blocks) {
        // Huffman coding spends at least a bit on every 8 x 8 block.
        why = too_small(cinfo.image_width, cinfo.image_height);
    } else if (frame.arithmetic &&
               std::uint64_t(cinfo.image_width) * cinfo.image_height > kArithmeticFreePixels &&
               std::uint64_t(size) * kArithmeticBlocksPerByte < blocks) {
        why = too_small(cinfo.image_width, cinfo.image_height);
    } else {
        std::uint64_t bytes = std::uint64_t(cinfo.image_width) * cinfo.image_height * 4;
        if (!budget.budget.take(bytes)) {
            why = too_big(budget.budget.in_use + bytes, budget.budget.limit);
        } else {
            result.width = int(cinfo.image_width);
            result.height = int(cinfo.image_height);
            result.rgba.resize(bytes);
            JpegProgress progress;
            progress.mgr.progress_monitor = jpeg_on_progress;
            cinfo.progress = &progress.mgr;
            if (!jpeg_pixels(cinfo, err, result.rgba.data(), std::size_t(result.width) * 4))
                why = fmt::format("broken JPEG: {}", err.message);
            else if (progress.ran_dry)
                why =
                    "broken JPEG: the arithmetic-coded data ends before the picture does (a cut "
                    "file)";
            else if (int(cinfo.output_width) != result.width ||
                     int(cinfo.output_height) != result.height)
                why = "broken JPEG: decoded size differs from the header";
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (stats) stats->peak_bytes = budget.budget.peak;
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
