#pragma once
// The back buffer read back as RGBA rows, top row first (GL's first row is
// the bottom one), for the desktop's window and the page's canvas alike.
#include <cstdint>
#include <vector>

namespace zd::gfx {

std::vector<std::uint8_t> read_frame_rgba(int width, int height);

}  // namespace zd::gfx
