#pragma once
// Draws what the 2D painter made for a frame: its vertices and indices in
// one buffer each, its atlas in one texture (sent again whole only when it
// was cleared or grew, else just the rows written since), and a texture for
// each picture too big for the atlas, kept while it is drawn.
#include <cstdint>
#include <unordered_map>

#include "engine/paint/painter.h"

namespace zd::gfx {

class GlPainter {
  public:
    GlPainter() = default;
    ~GlPainter();
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    bool init();  // needs a current GL context
    // Draws over what the framebuffer holds. Returns the draw calls made.
    int draw(paint::Painter& painter);

  private:
    void upload_atlas(paint::Atlas& atlas);
    unsigned texture_for(const paint::Image& image);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, atlas_ = 0;
    int loc_target_ = -1, loc_tex_size_ = -1, loc_tex_ = -1;
    std::uint64_t atlas_generation_ = 0;
    struct Texture {
        unsigned id = 0;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::uint64_t, Texture> images_;
    std::uint64_t frame_ = 0;
};

}  // namespace zd::gfx
