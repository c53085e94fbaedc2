/*
 * Reads the GL back buffer into tightly packed RGBA bytes and turns the rows over; call it before
 * the buffers are swapped, which leaves the back buffer undefined.
 */
#include "engine/window/frame_read.h"

#include <algorithm>

#include "engine/window/gl.h"

namespace zd::gfx {

std::vector<std::uint8_t> read_frame_rgba(int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<std::uint8_t> flipped(rows.size());
    // At height 720, output row 0 comes from GL row 719.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * stride], stride,
                    &flipped[static_cast<std::size_t>(y) * stride]);
    return flipped;
}

}  // namespace zd::gfx
