#pragma once
// One RGBA texture holding every glyph and small picture the painter draws,
// so that a frame's UI is one draw call. Pieces are packed on shelves as they
// are first asked for; the texture grows downwards when full (texel
// coordinates already handed out stay valid, the painter divides by the size
// on the GPU). Pieces nobody asked for in a while are let go at a frame start
// by clearing the whole atlas: what is still in use is packed again, tightly,
// as it is drawn. After a change of text size (the subtitle setting) that is
// what drops the old size's glyphs.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zd::paint {

struct AtlasPiece {
    int x = 0, y = 0, w = 0, h = 0;  // texels, inside the padding
};

class Atlas {
  public:
    static constexpr int kWidth = 1024;
    static constexpr int kStartHeight = 512;
    static constexpr int kMaxHeight = 4096;
    // A piece unused for this many frames counts as stale.
    static constexpr std::uint64_t kStaleFrames = 90;

    Atlas();

    // Clears the atlas when stale pieces take more than a quarter of the room
    // used (or it overflowed last frame). True when it was cleared.
    bool begin_frame();

    // The piece stored under key, noting it as used this frame; nullptr when absent.
    const AtlasPiece* find(std::uint64_t key);
    // Room for a w x h piece (plus a one-texel border) under key; nullptr when
    // the atlas is at its largest and full (then it is cleared next frame).
    // The caller fills it with put().
    const AtlasPiece* add(std::uint64_t key, int w, int h);
    // Writes rgba (w * h * 4, rows top down) into piece, copying its edge
    // texels into the border so that linear filtering at its edge sees itself.
    void put(const AtlasPiece& piece, const std::uint8_t* rgba);
    // Writes a coverage bitmap as white with that alpha (border left clear).
    void put_alpha(const AtlasPiece& piece, const std::uint8_t* alpha, int stride);

    // A texel of opaque white, for plain shapes (its centre, in texels).
    float white_u() const { return 1.5f; }
    float white_v() const { return 1.5f; }

    int width() const { return kWidth; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Changes whenever the texture has to be sent again whole (cleared, grown).
    std::uint64_t generation() const { return generation_; }
    // Rows written since take_dirty was last called: [first, end).
    void take_dirty(int& first, int& end);
    std::size_t pieces() const { return pieces_.size(); }
    bool contains(std::uint64_t key) const { return pieces_.count(key) != 0; }

  private:
    struct Entry {
        AtlasPiece piece;
        std::uint64_t used = 0;  // frame
    };
    struct Shelf {
        int y = 0, h = 0, x = 0;
    };
    void clear();
    void mark(int y0, int y1);

    std::vector<std::uint8_t> pixels_;
    int height_ = kStartHeight;
    std::unordered_map<std::uint64_t, Entry> pieces_;
    std::vector<Shelf> shelves_;
    int next_y_ = 0;
    std::uint64_t frame_ = 0, generation_ = 1;
    bool overflowed_ = false;
    int dirty_first_ = 0, dirty_end_ = 0;
};

}  // namespace zd::paint
